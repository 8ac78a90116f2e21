#include "app/printout.h"
#include "app/windowset.h"
#include "atlas/atlasview.h"
#include "platform/datadir.h"
#include "records/pointindex.h"
#include "search/searchview.h"

#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString squeezed(QString s)
{
    return s.remove(QRegularExpression(QStringLiteral("\\s")));
}

// The text of each page of a PDF, blanks removed.
QStringList pageTexts(const QString& file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    if (!info.waitForFinished(60000)) return {};
    const QRegularExpressionMatch count =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    QStringList pages;
    for (int n = 1; count.hasMatch() && n <= count.captured(1).toInt(); ++n) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                                              QString::number(n), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                              file, QStringLiteral("-")});
        if (!p.waitForFinished(60000)) return {};
        pages << squeezed(QString::fromUtf8(p.readAllStandardOutput()));
    }
    return pages;
}

} // namespace

// Handouts: pages that never split a card or a field.
class TestExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        QDir::setCurrent(QStringLiteral(MZ_DATA_DIR));
    }

    // Every card's head and its six fields stand on one page: no card, field or
    // heading is split from the rest, with figures or as texts only.
    void noCardIsSplit_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("figures");
        QTest::newRow("八会穴, texts only") << QStringLiteral("八会穴") << false;
        QTest::newRow("募穴, texts only") << QStringLiteral("募穴") << false;
        QTest::newRow("八会穴, with figures") << QStringLiteral("八会穴") << true;
    }
    void noCardIsSplit()
    {
        QFETCH(QString, query);
        QFETCH(bool, figures);
        app::WindowSet windows;
        windows.create();
        auto* search = qobject_cast<search::SearchView*>(windows.find(u"SearchView"));
        search->searchFor(query);
        const app::Printout printout = app::printoutOf(search, figures);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("handout.pdf"));
        app::writePdf(printout, file);
        const QStringList pages = pageTexts(file);
        QVERIFY2(!pages.isEmpty(), "pdftotext (poppler-utils) read nothing");
        int previous = 0;
        for (const search::Hit& hit : search->currentResult().hits) {
            const auto& p = *hit.point;
            const QString head = p.name() + records::PointIndex::joinedPinyin(p.pinyin()) + p.code();
            const auto on = std::find_if(pages.begin(), pages.end(), [&](const QString& t) { return t.contains(head); });
            QVERIFY2(on != pages.end(), qPrintable(head));
            const int page = int(on - pages.begin());
            QVERIFY(page >= previous); // in the order of the results
            previous = page;
            for (records::Column c : {records::Column::Meridian, records::Column::Location,
                                      records::Column::Indications, records::Column::Technique,
                                      records::Column::Category, records::Column::Notes})
                QVERIFY2(on->contains(squeezed(p.text(c))),
                         qPrintable(QStringLiteral("%1 on page %2: %3").arg(head).arg(page + 1).arg(p.text(c))));
        }
        // With figures each point has its page and its figure.
        if (figures) {
            QCOMPARE(pages.size(), search->currentResult().hits.size());
            QProcess images;
            images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
            QVERIFY(images.waitForFinished(60000));
            QCOMPARE(QString::fromUtf8(images.readAllStandardOutput()).count(QStringLiteral(" image ")),
                     int(pages.size()));
        }
    }

    // The atlas prints and names what it shows: the point looked up, then the
    // points a search marked (its panel lists them), then a figure chosen.
    void theAtlasPrintsWhatItShows()
    {
        app::WindowSet windows;
        windows.create();
        auto* atlasView = qobject_cast<atlas::TForm18*>(windows.find(u"TForm18"));
        atlasView->Edit1->setText(QStringLiteral("足三里"));
        QTest::keyClick(atlasView->Edit1, Qt::Key_Return);
        app::Printout p = app::printoutOf(atlasView);
        QCOMPARE(exporting::fileNameFor(p.title), QStringLiteral("足三里_图8.pdf"));
        QVERIFY(p.html.contains(QStringLiteral("足三里")));

        auto* search = qobject_cast<search::SearchView*>(windows.find(u"SearchView"));
        search->searchFor(QStringLiteral("八会穴"));
        const QStringList onChest = search::figuresOf(search->currentResult().hits).at(2);
        QListWidget* figures = search->figures();
        for (int i = 0; i < figures->count(); ++i)
            if (figures->item(i)->data(Qt::UserRole).toInt() == 2) emit figures->itemActivated(figures->item(i));
        QCOMPARE(atlasView->CurrentFigure, 2);
        QCOMPARE(atlasView->showing().marked, onChest);
        const auto& rows = atlasView->panel().rows();
        QVERIFY2(rows[0].value->text().contains(QStringLiteral("八会穴")), qPrintable(rows[0].value->text()));
        QCOMPARE(rows[1].value->text(), onChest.join(u'、'));
        QCOMPARE(atlasView->Edit1->text(), QString());
        p = app::printoutOf(atlasView);
        QCOMPARE(exporting::fileNameFor(p.title), QStringLiteral("八会穴_图2.pdf"));
        QCOMPARE(p.html.count(QStringLiteral("<h2>")), int(onChest.size()));
        for (const QString& name : onChest)
            QVERIFY2(p.html.contains(QStringLiteral("<h2>") + name), qPrintable(name));
        QVERIFY(!p.html.contains(QStringLiteral("足三里")));

        // Another figure: the marks and their list are gone.
        atlasView->FigureItemClick(5);
        QVERIFY(atlasView->showing().marked.isEmpty());
        QCOMPARE(rows[0].value->text(), QString());
        p = app::printoutOf(atlasView);
        QCOMPARE(exporting::fileNameFor(p.title), QStringLiteral("图5_上肢内侧部.pdf"));
        QVERIFY(!p.html.contains(QStringLiteral("<h2>")));
    }
};

QTEST_MAIN(TestExport)
#include "tst_export.moc"
