#include "app/windowset.h"
#include "atlas/atlasview.h"
#include "platform/datadir.h"
#include "platform/theme.h"
#include "platform/valuelabel.h"
#include "practice/practiceview.h"
#include "records/nameview.h"
#include "search/searchview.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A light desktop (Qt's own colours) and a dark one, as GTK's Adwaita dark
// gives them through Qt's gtk3 platform theme.
QPalette darkDesktop()
{
    QPalette p(QColor(238, 238, 236), QColor(53, 53, 53));
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, QColor(238, 238, 236));
    p.setColor(QPalette::Base, QColor(45, 45, 45));
    p.setColor(QPalette::AlternateBase, QColor(50, 50, 50));
    p.setColor(QPalette::Text, QColor(238, 238, 236));
    p.setColor(QPalette::PlaceholderText, QColor(145, 145, 145, 128));
    p.setColor(QPalette::Button, QColor(53, 53, 53));
    p.setColor(QPalette::ButtonText, QColor(238, 238, 236));
    p.setColor(QPalette::Highlight, QColor(53, 132, 228));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::Link, QColor(27, 106, 203));
    p.setColor(QPalette::ToolTipBase, QColor(0, 0, 0));
    p.setColor(QPalette::ToolTipText, QColor(255, 255, 255));
    return p;
}

// What a window shows: (what, text colour, ground colour) of every widget and
// every text role, as drawn.
struct Pair {
    QString what;
    QColor text, ground;
};
std::vector<Pair> pairsOf(QWidget* window)
{
    std::vector<Pair> out;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets << window;
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(window)) continue;
        for (const auto& [text, ground] : platform::kTextOnGround)
            out.push_back({w->objectName() + u' ' + QString::number(text), w->palette().color(QPalette::Active, text),
                           w->palette().color(QPalette::Active, ground)});
    }
    return out;
}

} // namespace

// The program on any desktop: the reference's own windows keep the light
// colours they were drawn for; the new ones follow the desktop and stay
// readable; the keyboard and screen readers reach them.
class TestDesktop : public QObject {
    Q_OBJECT

    QPalette light_;
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        QVERIFY(QDir::setCurrent(QStringLiteral(MZ_DATA_DIR)));
        light_ = QApplication::palette();
    }
    void cleanup() { QApplication::setPalette(light_); }

    void theReferenceKeepsItsLightWindows()
    {
        QApplication::setPalette(darkDesktop());
        records::TForm2 query;
        atlas::TForm18 atlasView;
        for (QWidget* view : std::initializer_list<QWidget*>{&query, &atlasView}) {
            const QColor window = view->palette().color(QPalette::Window);
            QVERIFY2(window.lightness() >= 200, qPrintable(view->objectName()));
            // The blue and red captions stand on it as on a light desktop.
            for (QLabel* caption : view->findChildren<QLabel*>())
                if (caption->palette().color(QPalette::WindowText) == QColor(0, 0, 255))
                    QVERIFY(platform::contrast(QColor(0, 0, 255), window) > 7);
            const QColor base = view->findChild<QLineEdit*>()->palette().color(QPalette::Base);
            QVERIFY(base.lightness() >= 200);
        }
    }

    void newWindowsAreReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light desktop") << false;
        QTest::newRow("dark desktop") << true;
    }
    void newWindowsAreReadable()
    {
        QFETCH(bool, dark);
        if (dark) QApplication::setPalette(darkDesktop());
        search::SearchView search({});
        practice::PracticeView practice(dir_.filePath(QStringLiteral("practice.db")));
        search.searchFor(QStringLiteral("募穴"));
        practice.startRound(practice::Mode::Name, QStringList{QStringLiteral("合谷")});
        for (QWidget* window : std::initializer_list<QWidget*>{&search, &practice}) {
            // It follows the desktop...
            QCOMPARE(window->palette().color(QPalette::Window).lightness() < 128, dark);
            // ... and every text reads on its ground.
            for (const Pair& p : pairsOf(window))
                QVERIFY2(platform::contrast(p.text, p.ground) >= platform::kReadable,
                         qPrintable(window->objectName() + u' ' + p.what + u' ' + p.text.name() + u'/' +
                                    p.ground.name()));
        }
        // The practice marks read on the figure's ground.
        practice.startRound(practice::Mode::Find, QStringList{QStringLiteral("合谷")});
        practice.pressAt(QPoint(20, 20));
        const QImage& figure = practice.figure()->image();
        const QColor ground = figure.pixelColor(5, 5);
        QVERIFY(platform::contrast(figure.pixelColor(20, 20), ground) >= platform::kReadable);
        QVERIFY(platform::contrast(figure.pixelColor(317, 422), ground) >= platform::kReadable);
    }

    // A screen reader speaks a field with its caption and its whole text.
    void fieldsHaveSpokenNames()
    {
        records::TForm2 query;
        query.show();
        query.Edit6->setText(QStringLiteral("中府"));
        QTest::keyClick(query.Edit6, Qt::Key_Return);
        platform::ValueLabel* indications = nullptr;
        for (auto* v : query.findChildren<platform::ValueLabel*>())
            if (v->text().startsWith(QStringLiteral("咳嗽"))) indications = v;
        QVERIFY(indications);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(indications);
        QVERIFY(spoken);
        QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("主治：") + indications->text());
        QCOMPARE(QAccessible::queryAccessibleInterface(query.Edit6)->text(QAccessible::Name), QStringLiteral("穴名"));
    }

    // Tab walks the search window in reading order; Escape comes back.
    void tabOrderOfTheSearch()
    {
        search::SearchView search({});
        search.show();
        QVERIFY(QTest::qWaitForWindowActive(&search));
        search.query()->setFocus();
        search.searchFor(QStringLiteral("募穴"));
        search.choose(0);
        search.query()->setFocus();
        const QList<QWidget*> order{search.results(), search.atlasButton(), search.pageButton(),
                                    search.nameQueryButton()};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), search.query());
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
