// A scripted run of the whole program: every view, every menu item, every
// figure with a press on each of its points, name searches, a click on every
// name of every page, and every channel drawn to its end. It answers any error
// box, and fails if one appeared, or if the run wrote anything into the data
// directory or HOME. Run it under valgrind too (the memcheck test).
//   scripted-run DATA-DIRECTORY
#include "app/windowset.h"
#include "atlas/atlasview.h"
#include "course/courseview.h"
#include "meridians/pageview.h"
#include "platform/datadir.h"
#include "platform/help.h"
#include "practice/practiceview.h"
#include "records/nameview.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>

#include <cstdio>

namespace {

QStringList snapshot(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QByteArray digest;
        if (it.fileInfo().isFile() && f.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        files << path + u' ' + QString::fromLatin1(digest) + u' ' +
                     QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
    }
    files.sort();
    return files;
}

void settle()
{
    QCoreApplication::processEvents();
}

// "点穴练习" is left for the end: it is the one window that writes (the
// learner's progress).
bool skipped(const QAction* a, const QAction* rest)
{
    // Printing opens the system's dialogs; the tests of printing write PDFs.
    return a == rest || a->objectName() == u"PracticeItem" || a->objectName() == u"PrintItem" ||
           a->objectName() == u"PdfItem";
}

void triggerAll(QMenu* menu, QAction* except)
{
    for (QAction* a : menu->actions()) {
        if (a->menu())
            triggerAll(a->menu(), except);
        else if (!skipped(a, except) && !a->isSeparator())
            a->trigger();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // The offscreen platform says it cannot raise windows, once a show: noise here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (!message.startsWith(QLatin1String("This plugin does not support")))
            std::fprintf(stderr, "%s%s\n", type >= QtCriticalMsg ? "error: " : "", qPrintable(message));
    });
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: scripted-run DATA-DIRECTORY\n");
        return 2;
    }
    const QString data = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString home = qEnvironmentVariable("HOME");
    const QStringList dataBefore = snapshot(data), homeBefore = snapshot(home);
    platform::setDataDirectory(data);
    testsupport::ModalAnswerer answerer;
    int steps = 0, failures = 0;
    {
        app::WindowSet windows;
        app::prepare();
        windows.create();
        QWidget* main = windows.mainWindow();
        main->showFullScreen();
        settle();

        // The emblem, then lookups by name.
        QTest::mouseClick(main->findChild<QLabel*>(QStringLiteral("Image1")), Qt::LeftButton, {},
                          QPoint(100, 100));
        auto* query = qobject_cast<records::TForm2*>(windows.find(u"TForm2"));
        for (const QString& name :
             {QStringLiteral("中府"), QStringLiteral("譩譆"), QStringLiteral("不存在"), QString()}) {
            query->Edit6->setText(name);
            QTest::keyClick(query->Edit6, Qt::Key_Return);
            ++steps;
        }
        QTest::keyClicks(query->Edit6, QStringLiteral("hegu")); // completion list
        QTest::keyClick(query->Edit6, Qt::Key_Escape);

        // Every menu item of every view but "休息", which ends the run below.
        for (const QString& name : windows.names()) {
            auto* bar = windows.find(name)->findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
            if (!bar) continue;
            QAction* rest = nullptr;
            for (QAction* a : bar->actions())
                if (a->text() == QStringLiteral("休息")) rest = a;
            for (QAction* a : bar->actions()) {
                if (a->menu())
                    triggerAll(a->menu(), rest);
                else if (!skipped(a, rest))
                    a->trigger();
                ++steps;
            }
            settle();
        }

        // A click on every name of every page.
        for (const QString& name : windows.names())
            if (auto* page = qobject_cast<meridians::MeridianPageView*>(windows.find(name)))
                for (QLabel* label : page->nameLabels()) {
                    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, 3));
                    ++steps;
                }

        // Every figure: a move and a press on each of its points, one beside them.
        auto* atlasView = qobject_cast<atlas::TForm18*>(windows.find(u"TForm18"));
        platform::Table table(QStringLiteral("PTS"), QStringLiteral("xwsjk.DB"), QStringLiteral("穴名"));
        for (int figure = 1; figure <= 25; ++figure) {
            atlasView->LoadFigure(figure);
            table.first();
            for (int r = 0; r < table.recordCount(); ++r, table.next()) {
                if (table.fieldByName(QStringLiteral("图序")).asString() != QString::number(figure)) continue;
                const QPoint p(table.fieldByName(QStringLiteral("横座标")).asString().toInt(),
                               table.fieldByName(QStringLiteral("纵座标")).asString().toInt());
                atlasView->Image1MouseMove(p.x(), p.y());
                atlasView->Image1MouseDown(p.x(), p.y());
                ++steps;
            }
            atlasView->Image1MouseDown(2, 2);
        }
        for (const QString& name :
             {QStringLiteral("华佗夹脊"), QStringLiteral("四神聪"), QStringLiteral("八风"),
              QStringLiteral("百会"), QStringLiteral("不存在")}) {
            atlasView->Edit1->setText(name);
            QTest::keyClick(atlasView->Edit1, Qt::Key_Return);
            ++steps;
        }

        // Every channel, drawn to its end.
        auto* courseView = qobject_cast<course::TForm19*>(windows.find(u"TForm19"));
        for (int i = 0; i < courseView->ComboBox1->count(); ++i) {
            courseView->ComboBox1->setCurrentIndex(i);
            courseView->ComboBox1Click();
            courseView->Timer1->stop(); // ticks driven here, not by the clock
            for (int tick = 0; tick < 2000; ++tick) {
                courseView->Timer1Timer();
                if (courseView->lastRow().xh > courseView->endNumber()) break;
            }
            ++steps;
        }
        settle();

        // Nothing so far may have written anything. Then practice: its progress
        // goes to the user's data folder and nowhere else.
        if (snapshot(home) != homeBefore) {
            std::fprintf(stderr, "scripted-run: the reference views wrote under HOME\n");
            ++failures;
        }
        for (QAction* a : query->findChild<QMenuBar*>()->actions())
            if (a->objectName() == u"PracticeItem") a->trigger();
        auto* practiceView = qobject_cast<practice::PracticeView*>(windows.find(u"PracticeView"));
        if (!practiceView) {
            std::fprintf(stderr, "scripted-run: 点穴练习 did not open\n");
            return 1;
        }
        practiceView->startRound(practice::Mode::Find, {practice::ScopeKind::Page, 0});
        for (int q = 0; q < 3 && !practiceView->asked().isEmpty(); ++q, ++steps) {
            atlasView->Edit1->setText(practiceView->asked());
            QTest::keyClick(atlasView->Edit1, Qt::Key_Return); // where the atlas puts it
            practiceView->pressAt(QPoint(2, 2));
            QTest::keyClick(practiceView, Qt::Key_Return);
        }
        settle();

        // "休息" ends the program.
        for (QAction* a : query->findChild<QMenuBar*>()->actions())
            if (a->text() == QStringLiteral("休息")) a->trigger();
        if (main->isVisible()) {
            std::fprintf(stderr, "scripted-run: 休息 did not close the main window\n");
            return 1;
        }
        platform::help::command(platform::help::Quit);
    }
    for (const auto& seen : answerer.seen) {
        std::fprintf(stderr, "scripted-run: error box: %s\n", qPrintable(seen.text));
        ++failures;
    }
    if (snapshot(data) != dataBefore) {
        std::fprintf(stderr, "scripted-run: the data directory changed\n");
        ++failures;
    }
    const QString practiceFolder = QFileInfo(practice::ProgressStore::defaultPath()).path();
    for (const QString& entry : snapshot(home)) {
        if (homeBefore.contains(entry)) continue;
        const QString path = entry.section(u' ', 0, 0);
        if (!practiceFolder.startsWith(path) && !path.startsWith(practiceFolder + u'/')) {
            std::fprintf(stderr, "scripted-run: written under HOME: %s\n", qPrintable(path));
            ++failures;
        }
    }
    std::printf("scripted-run: %d steps, %d failures\n", steps, failures);
    return failures == 0 ? 0 : 1;
}
