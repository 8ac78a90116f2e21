#include "app/windowset.h"
#include "meridians/catalogue.h"
#include "meridians/pageview.h"
#include "platform/datadir.h"
#include "platform/form.h"
#include "platform/measured.h"
#include "platform/shown.h"
#include "platform/text.h"

#include <QLabel>
#include <QTest>

using platform::Script;

// What the build measured (measured.tsv) is what the text measures now, in the
// fonts the program ships with: labels that fit their text get exactly the
// size that measuring would give them, and each page's names the face that
// measuring them would choose.
class TestMeasured : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        platform::installFontSubstitutions();
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        QVERIFY(QDir::setCurrent(QStringLiteral(MZ_DATA_DIR)));
    }
    void cleanup() { platform::showIn(Script::Simplified); }

    void labelsHaveTheMeasuredSize_data()
    {
        QTest::addColumn<int>("script");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        const int simplified = int(Script::Simplified), taiwan = int(Script::Taiwan),
                  hongKong = int(Script::HongKong);
        // The title face, bold at 48 and 32, plain at 21.
        QTest::newRow("title") << simplified << "TForm1"
                               << "Label1"
                               << "明针图录绿色版";
        QTest::newRow("page title") << simplified << "TForm15"
                                    << "Label29"
                                    << "督脉";
        QTest::newRow("page title 臺灣") << taiwan << "TForm15"
                                         << "Label29"
                                         << "督脈";
        QTest::newRow("page title 香港") << hongKong << "TForm16"
                                         << "Label25"
                                         << "任脈";
        QTest::newRow("name caption") << simplified << "TForm2"
                                      << "label1"
                                      << "穴名";
        // The caption face at 19, 20 and 21, bold at 21.
        QTest::newRow("hint") << simplified << "TForm1"
                              << "Label6"
                              << "（开发组提示：本程序按800*600屏幕分辨率设计，建议使用此分辨率）";
        QTest::newRow("product") << simplified << "TAboutBox"
                                 << "ProductName"
                                 << "明针图录绿色版";
        QTest::newRow("field caption") << simplified << "TForm2"
                                       << "Label5"
                                       << "特定穴";
        QTest::newRow("page caption 臺灣") << taiwan << "TForm9"
                                           << "Label69"
                                           << "定位";
        QTest::newRow("direction caption") << simplified << "TForm19"
                                           << "Label1"
                                           << "经脉走向：";
        // The text face, Latin and Chinese.
        QTest::newRow("contact") << simplified << "TAboutBox"
                                 << "Label1"
                                 << "联系：mingzhen@example.org";
    }
    void labelsHaveTheMeasuredSize()
    {
        QFETCH(int, script);
        QFETCH(QString, window);
        QFETCH(QString, label);
        QFETCH(QString, text);
        platform::showIn(Script(script));
        app::WindowSet windows;
        windows.create();
        QWidget* top = windows.find(window);
        if (auto* page = qobject_cast<meridians::MeridianPageView*>(top)) page->nameLabels();
        const auto* l = top->findChild<QLabel*>(label);
        QVERIFY(l);
        QCOMPARE(l->text(), text);
        const QSize measuredNow = l->sizeHint();
        QCOMPARE(platform::measuredSize(l->font(), l->text()), measuredNow);
        QCOMPARE(l->size(), measuredNow);
    }

    void pageNamesHaveTheMeasuredFace_data()
    {
        QTest::addColumn<int>("page");
        for (size_t p = 0; p < meridians::kMeridianCatalogue.size(); ++p)
            QTest::newRow(meridians::kMeridianCatalogue[p].view.data()) << int(p);
    }
    void pageNamesHaveTheMeasuredFace()
    {
        QFETCH(int, page);
        const meridians::MeridianPage& p = meridians::kMeridianCatalogue[size_t(page)];
        const QFont chosenNow = meridians::nameFont(p);
        QCOMPARE(platform::measuredStretch(platform::toQString(p.view)), chosenNow.stretch());
        meridians::MeridianPageView view(p);
        QCOMPARE(view.nameLabels().front()->font().stretch(), chosenNow.stretch());
    }
};

QTEST_MAIN(TestMeasured)
#include "tst_measured.moc"
