#include "app/windowset.h"
#include "atlas/atlasview.h"
#include "meridians/catalogue.h"
#include "platform/datadir.h"
#include "platform/errorreport.h"
#include "platform/form.h"
#include "platform/help.h"
#include "platform/manifest.h"
#include "platform/text.h"
#include "records/nameview.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <memory>

namespace {

// Every file below `dir` with a digest of its content and its modification time.
QStringList snapshot(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files << path + u' ' +
                     QString::fromLatin1(
                         QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex()) +
                     u' ' + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
    }
    files.sort();
    return files;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<app::WindowSet> windows_;
    QWidget* window(const char* name) const { return windows_->find(QString::fromLatin1(name)); }
    QAction* item(const char* view, const char* name) const
    {
        return window(view)
            ->findChild<QMenuBar*>(QStringLiteral("MainMenu1"))
            ->findChild<QAction*>(QLatin1String(name));
    }

private slots:
    void init()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        QDir::setCurrent(QStringLiteral(MZ_DATA_DIR));
        windows_ = std::make_unique<app::WindowSet>();
        windows_->create();
    }
    void cleanup()
    {
        windows_.reset();
        platform::help::command(platform::help::Quit);
    }

    void windowsAreCreatedInOrderAndHidden()
    {
        QStringList order{QStringLiteral("TForm1"), QStringLiteral("TForm2")};
        for (int i = 3; i <= 16; ++i)
            order << QStringLiteral("TForm%1").arg(i);
        order << QStringLiteral("Tform17") << QStringLiteral("TForm18") << QStringLiteral("TForm19")
              << QStringLiteral("TAboutBox");
        QCOMPARE(windows_->names(), order);
        QCOMPARE(windows_->mainWindow(), window("TForm1"));
        // Only the atlas is open after creation, on figure 1.
        for (const QString& n : windows_->names())
            QVERIFY2(windows_->find(n)->isVisible() == (n == QStringLiteral("TForm18")), qPrintable(n));
        QCOMPARE(qobject_cast<atlas::TForm18*>(window("TForm18"))->CurrentFigure, 1);
        QCOMPARE(window("TForm2")->windowTitle(), app::kEditionCaption);
    }

    void emblemShowsTheSameNameQueryView()
    {
        QWidget* main = window("TForm1");
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        auto* emblem = main->findChild<QLabel*>(QStringLiteral("Image1"));
        QCOMPARE(emblem->geometry(), QRect(303, 141, 200, 200));
        QTest::mouseClick(emblem, Qt::LeftButton, {}, QPoint(100, 100));
        auto* view = qobject_cast<records::TForm2*>(window("TForm2"));
        QVERIFY(view->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(view));
        testsupport::commitText(view->Edit6, QStringLiteral("中府"));
        QTest::keyClick(view->Edit6, Qt::Key_Return);
        const QString shown = view->findChild<QLabel*>(QStringLiteral("Label11"))->text();
        QVERIFY(!shown.isEmpty());
        view->close(); // hides only
        QTest::mouseClick(emblem, Qt::LeftButton, {}, QPoint(100, 100));
        QVERIFY(view->isVisible());
        QCOMPARE(view->Edit6->text(), QStringLiteral("中府"));
        QCOMPARE(view->findChild<QLabel*>(QStringLiteral("Label11"))->text(), shown);
        QCOMPARE(windows_->names().count(QStringLiteral("TForm2")), 1);
    }

    void menuItemsCarryTheirNames_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::newRow("TForm2 穴名查询") << "TForm2"
                                         << "N2"
                                         << "穴名查询";
        QTest::newRow("TForm2 经络查询") << "TForm2"
                                         << "N1"
                                         << "经络查询";
        QTest::newRow("TForm2 first page") << "TForm2"
                                           << "N6"
                                           << "手太阴肺经";
        QTest::newRow("TForm2 last page") << "TForm2"
                                          << "N20"
                                          << "经外奇穴";
        QTest::newRow("TForm2 图谱查询") << "TForm2"
                                         << "N3"
                                         << "图谱查询";
        QTest::newRow("TForm2 经络走向") << "TForm2"
                                         << "N21"
                                         << "经络走向";
        QTest::newRow("TForm2 帮助") << "TForm2"
                                     << "N4"
                                     << "帮助";
        QTest::newRow("TForm2 索引") << "TForm2"
                                     << "N22"
                                     << "索引";
        QTest::newRow("TForm2 关于") << "TForm2"
                                     << "N23"
                                     << "关于...";
        QTest::newRow("TForm2 休息") << "TForm2"
                                     << "N5"
                                     << "休息";
        QTest::newRow("TForm3 手太阴肺经") << "TForm3"
                                           << "N3"
                                           << "手太阴肺经";
        QTest::newRow("TForm3 图谱查询") << "TForm3"
                                         << "N18"
                                         << "图谱查询";
        QTest::newRow("TForm3 帮助") << "TForm3"
                                     << "N28"
                                     << "帮助";
        QTest::newRow("TForm3 索引") << "TForm3"
                                     << "N20"
                                     << "索引";
        QTest::newRow("TForm3 关于") << "TForm3"
                                     << "N21"
                                     << "关于...";
        QTest::newRow("TForm3 休息") << "TForm3"
                                     << "N29"
                                     << "休息";
        QTest::newRow("TForm7 帮助") << "TForm7"
                                     << "N20"
                                     << "帮助";
        QTest::newRow("TForm7 索引") << "TForm7"
                                     << "N21"
                                     << "索引";
        QTest::newRow("TForm7 关于") << "TForm7"
                                     << "N22"
                                     << "关于...";
        QTest::newRow("TForm15 手少阳三焦经") << "TForm15"
                                              << "N12"
                                              << "手少阳三焦经";
        QTest::newRow("Tform17 经外奇穴") << "Tform17"
                                          << "N17"
                                          << "经外奇穴";
        QTest::newRow("TForm18 穴名查询") << "TForm18"
                                          << "N1"
                                          << "穴名查询";
        QTest::newRow("TForm18 图谱查询") << "TForm18"
                                          << "N18"
                                          << "图谱查询";
        QTest::newRow("TForm18 头面颈部") << "TForm18"
                                          << "N19"
                                          << "头面颈部";
        QTest::newRow("TForm18 经外奇穴 figures") << "TForm18"
                                                  << "N30"
                                                  << "经外奇穴";
        QTest::newRow("TForm18 脚掌面") << "TForm18"
                                        << "N43"
                                        << "脚掌面";
        QTest::newRow("TForm18 经络走向") << "TForm18"
                                          << "N46"
                                          << "经络走向";
        QTest::newRow("TForm18 帮助") << "TForm18"
                                      << "N28"
                                      << "帮助";
        QTest::newRow("TForm18 索引") << "TForm18"
                                      << "N47"
                                      << "索引";
        QTest::newRow("TForm18 关于") << "TForm18"
                                      << "N48"
                                      << "关于...";
        QTest::newRow("TForm18 休息") << "TForm18"
                                      << "N29"
                                      << "休息";
        QTest::newRow("TForm19 经络走向") << "TForm19"
                                          << "N19"
                                          << "经络走向";
        QTest::newRow("TForm19 图谱查询") << "TForm19"
                                          << "N18"
                                          << "图谱查询";
        QTest::newRow("TForm19 关于") << "TForm19"
                                      << "N21"
                                      << "关于...";
    }
    void menuItemsCarryTheirNames()
    {
        QFETCH(QString, view);
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QAction* a = this->item(view.toLatin1().constData(), item.toLatin1().constData());
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        QVERIFY(a->shortcut().isEmpty() && !a->isCheckable() && a->isEnabled());
    }

    // Every page item reaches its page from every view, the "督脉" page's
    // "手少阳三焦经" included; a page's own item leaves it as it is.
    void pageItemsReachEveryPageFromEveryView()
    {
        QStringList views{QStringLiteral("TForm2")};
        for (const auto& page : meridians::kMeridianCatalogue)
            views << platform::toQString(page.view);
        for (const QString& from :
             views + QStringList{QStringLiteral("TForm18"), QStringLiteral("TForm19")}) {
            QWidget* view = windows_->find(from);
            auto* pages = view->findChild<QMenuBar*>()->findChild<QMenu*>(
                from == QStringLiteral("TForm2") ? QStringLiteral("N1") : QStringLiteral("N2"));
            QCOMPARE(pages->title(), QStringLiteral("经络查询"));
            QCOMPARE(pages->actions().size(), 15);
            for (int i = 0; i < 15; ++i) {
                QWidget* target = windows_->find(views[i + 1]);
                target->hide();
                view->show();
                pages->actions()[i]->trigger();
                QVERIFY2(target->isVisible(), qPrintable(from + u' ' + views[i + 1]));
                QCOMPARE(pages->actions()[i]->text(),
                         target
                             ->findChild<QLabel*>(QStringLiteral("Label%1").arg(
                                 meridians::kMeridianCatalogue[size_t(i)].names.size() + 1))
                             ->text());
            }
            view->hide();
        }
    }

    // "图谱查询" elsewhere brings the atlas up as it was: same figure, marks kept.
    void atlasItemShowsTheAtlasWithoutReloading()
    {
        auto* atlasView = qobject_cast<atlas::TForm18*>(window("TForm18"));
        atlasView->LoadFigure(5);
        atlasView->DrawMark(100, 100);
        const QImage marked = atlasView->Image1->image();
        atlasView->hide();
        window("TForm2")->show();
        item("TForm2", "N3")->trigger();
        QVERIFY(atlasView->isVisible());
        QCOMPARE(atlasView->CurrentFigure, 5);
        QCOMPARE(atlasView->Image1->image(), marked);
        QMenu* figures = item("TForm18", "N18")->menu();
        QVERIFY(figures);
        QCOMPARE(figures->actions().size(), 12); // eleven figures and the nested "经外奇穴"
        item("TForm18", "N18")->trigger();       // a submenu, not a show: nothing changes
        QCOMPARE(atlasView->Image1->image(), marked);
    }

    void ownItemDoesNothingAndAboutIsOneBox()
    {
        auto* view = qobject_cast<records::TForm2*>(window("TForm2"));
        view->show();
        testsupport::commitText(view->Edit6, QStringLiteral("云门"));
        item("TForm2", "N2")->trigger();
        QCOMPARE(view->Edit6->text(), QStringLiteral("云门"));
        QVERIFY(view->isVisible());

        item("TForm2", "N23")->trigger();
        QWidget* about = window("TAboutBox");
        QVERIFY(about->isVisible());
        QVERIFY(!about->isModal());
        const QPoint placed = about->pos();
        item("TForm2", "N23")->trigger();
        QCOMPARE(about->pos(), placed);
        int boxes = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            boxes += w->objectName() == QStringLiteral("TAboutBox");
        QCOMPARE(boxes, 1);

        QVERIFY(QTest::qWaitForWindowActive(about));
        QTest::keyClick(about, Qt::Key_Escape);
        QVERIFY(about->isVisible());
        QTest::keyClick(about, Qt::Key_Return); // OK is the default button
        QVERIFY(!about->isVisible());
    }

    // The captions are exactly the forms' (the toolkit adds the application's
    // display name to every caption it formats, so none is set); a minimised
    // about box comes back when asked for.
    void captionsAreExactAndTheAboutBoxComesBack()
    {
        app::prepare();
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        QCOMPARE(platform::applicationTitle(), QStringLiteral("明针图录"));
        QCOMPARE(window("TForm9")->windowTitle(), QStringLiteral("明针图录绿色版（开发组整理）"));
        QWidget* about = window("TAboutBox");
        QCOMPARE(about->windowTitle(), QStringLiteral("About"));
        item("TForm2", "N23")->trigger();
        about->showMinimized();
        QTRY_VERIFY(about->isMinimized());
        item("TForm9", "N21")->trigger();
        QVERIFY(!about->isMinimized() && about->isVisible());
    }

    void indexOpensTheHelpContents()
    {
        platform::help::setFile(QStringLiteral("elsewhere.hlp"));
        item("TForm2", "N22")->trigger();
        QCOMPARE(platform::help::file(), QStringLiteral("qmhelp.hlp"));
        QVERIFY(platform::help::viewer() && platform::help::viewer()->isVisible());
        QVERIFY(platform::help::viewer()->toPlainText().contains(QStringLiteral("穴名查询")));
        item("TForm2", "N22")->trigger();
        QCOMPARE(platform::help::file(), QStringLiteral("qmhelp.hlp"));
    }

    // Enter or Space on the main window is a click on its emblem; the window
    // system lists the main window under the program's title.
    void theMainWindowTakesEnterAndSpace_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void theMainWindowTakesEnterAndSpace()
    {
        QFETCH(int, key);
        QWidget* main = window("TForm1");
        QCOMPARE(main->windowTitle(), QStringLiteral("明针图录"));
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main->windowHandle(), Qt::Key(key));
        QVERIFY(window("TForm2")->isVisible());
    }

    // F10 opens a view's first menu.
    void f10OpensTheFirstMenu_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("menu");
        QTest::newRow("name query") << "TForm2"
                                    << "N1";
        QTest::newRow("a page") << "TForm9"
                                << "N2";
        QTest::newRow("the atlas") << "TForm18"
                                   << "N2";
    }
    void f10OpensTheFirstMenu()
    {
        QFETCH(QString, view);
        QFETCH(QString, menu);
        QWidget* w = window(view.toLatin1().constData());
        platform::showWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w->windowHandle(), Qt::Key_F10);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(QApplication::activePopupWidget()->objectName(), menu);
        QCOMPARE(qobject_cast<QMenu*>(QApplication::activePopupWidget())->title(), QStringLiteral("经络查询"));
        QApplication::activePopupWidget()->close();
    }

    void restClosesTheMainWindow()
    {
        window("TForm1")->show();
        window("TForm2")->show();
        window("TAboutBox")->show();
        item("TForm2", "N5")->trigger();
        QVERIFY(!window("TForm1")->isVisible());
    }
};

// The whole program: start-up, the event loop, and its end.
class TestRun : public QObject {
    Q_OBJECT

private slots:
    void restEndsTheProgramAndNothingIsWritten()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        const QStringList before = snapshot(QStringLiteral(MZ_DATA_DIR));
        auto topLevel = [](const QString& name) -> QWidget* {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == name) return w;
            return nullptr;
        };
        // Acts once the event loop runs with the main window shown.
        QTimer user;
        user.setInterval(10);
        connect(&user, &QTimer::timeout, [&] {
            QWidget* main = topLevel(QStringLiteral("TForm1"));
            if (!main || !main->isVisible()) return;
            user.stop();
            QVERIFY(main->isFullScreen());
            QTest::mouseClick(main->findChild<QLabel*>(QStringLiteral("Image1")), Qt::LeftButton, {},
                              QPoint(50, 50));
            QWidget* view = topLevel(QStringLiteral("TForm2"));
            QVERIFY(view && view->isVisible());
            view->findChild<QAction*>(QStringLiteral("N5"))->trigger();
        });
        user.start();
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
        watchdog.start(20000);
        QCOMPARE(app::run(), 0);
        QCOMPARE(snapshot(QStringLiteral(MZ_DATA_DIR)), before);
        QCOMPARE(snapshot(qEnvironmentVariable("HOME")), QStringList()); // nothing in HOME either
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(w->objectName().isEmpty() || w->objectName() == QStringLiteral("ErrorReport"),
                     qPrintable(w->objectName()));
    }

    void brokenTableStopsStartUp_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a database") << QByteArray(2048, '\x7f');
    }
    // A table that cannot be opened ends start-up with its error, in one box
    // that also lists the damaged files the start-up check found.
    void brokenTableStopsStartUp()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir data;
        for (const char* file : {"qmhelp.hlp", "xwsjk.DB"})
            QFile::copy(QStringLiteral(MZ_DATA_DIR "/") + QLatin1String(file),
                        data.filePath(QLatin1String(file)));
        platform::writeManifest(data.path());
        QFile::remove(data.filePath(QStringLiteral("xwsjk.DB")));
        if (!content.isEmpty()) {
            QFile f(data.filePath(QStringLiteral("xwsjk.DB")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        platform::setDataDirectory(data.path());
        testsupport::ModalAnswerer answerer;
        QCOMPARE(app::run(), 1);
        QCOMPARE(answerer.seen.size(), size_t(1));
        QVERIFY2(answerer.seen[0].text.contains(QStringLiteral("xwsjk.DB（")),
                 qPrintable(answerer.seen[0].text));
        for (const auto& box : answerer.seen) {
            QCOMPARE(box.title, QStringLiteral("明针图录"));
            QVERIFY2(box.text.contains(QStringLiteral("xwsjk.DB")), qPrintable(box.text));
            QCOMPARE(box.openModals, 1);
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(w->objectName().isEmpty() || w->objectName() == QStringLiteral("ErrorReport"),
                     qPrintable(w->objectName()));
    }
};

int main(int argc, char* argv[])
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toLocal8Bit());
    QApplication application(argc, argv);
    TestStartup a;
    TestRun b;
    return QTest::qExec(&a, argc, argv) | QTest::qExec(&b, argc, argv);
}
#include "tst_startup.moc"
