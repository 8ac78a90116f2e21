#include "platform/help.h"

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <sys/stat.h>

// The help viewer shows our HTML help file at its contents, answers a topic
// request, follows only links inside the file, and closes on request.
class TestHelp : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(QDir::setCurrent(QStringLiteral(MZ_DATA_DIR)));
        platform::help::installMenuHelpKey();
    }
    void cleanup() { platform::help::command(platform::help::Quit); }

    void contentsOfTheRealHelpFile()
    {
        platform::help::setFile(QStringLiteral("qmhelp.hlp"));
        platform::help::command(platform::help::Contents);
        platform::HelpViewer* v = platform::help::viewer();
        QVERIFY(v && v->isVisible());
        QVERIFY(v->toPlainText().contains(QStringLiteral("穴名查询")));
        QCOMPARE(v->verticalScrollBar()->value(), 0);
    }

    void followsOnlyLinksInsideTheFile()
    {
        platform::help::setFile(QStringLiteral("qmhelp.hlp"));
        platform::help::command(platform::help::Contents);
        platform::HelpViewer* v = platform::help::viewer();
        const QString before = v->toHtml();
        for (const char* link : {"https://example.org/", "file:///etc/passwd", "other.html#x", "/etc/hosts"})
            emit v->anchorClicked(QUrl(QString::fromLatin1(link)));
        QCOMPARE(v->toHtml(), before);
        QCOMPARE(v->source(), QUrl());
        v->resize(300, 200); // small enough that a jump scrolls
        QCoreApplication::processEvents();
        emit v->anchorClicked(QUrl(QStringLiteral("#tips")));
        QVERIFY(v->verticalScrollBar()->value() > 0);
    }

    void missingFileIsSaidInTheViewer()
    {
        platform::help::setFile(dir_.filePath(QStringLiteral("none.hlp")));
        platform::help::command(platform::help::Contents);
        QVERIFY(platform::help::viewer()->toPlainText().contains(QStringLiteral("无法读取帮助文件")));
    }

    // What the page names is read by the viewer's own loader, from regular
    // files inside the help file's folder only: never through a path out of
    // it, never from a FIFO (which would block for ever), never by Qt's own
    // fallback. A refusal is said at the top of the page.
    void resourcesComeOnlyFromTheHelpFolder_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("said"); // empty: the picture is shown
        QTest::newRow("a picture beside the page") << "inside.png"
                                                   << "";
        QTest::newRow("a picture through ../") << "../outside.png"
                                               << "不在帮助文件所在的文件夹中";
        QTest::newRow("../ up to a system file") << "../../../../../../../../etc/passwd"
                                                 << "不在帮助文件所在的文件夹中";
        QTest::newRow("a FIFO beside the page") << "fifo.png"
                                                << "不是普通文件";
    }
    void resourcesComeOnlyFromTheHelpFolder()
    {
        QFETCH(QString, source);
        QFETCH(QString, said);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("help"));
        QVERIFY(QDir().mkdir(folder));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(folder + QStringLiteral("/inside.png")));
        QVERIFY(picture.save(root.filePath(QStringLiteral("outside.png"))));
        QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo.png")).constData(), 0600), 0);
        QFile page(folder + QStringLiteral("/page.hlp"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(QStringLiteral("<p>帮助</p><img src=\"%1\">").arg(source).toUtf8());
        page.close();
        platform::help::setFile(page.fileName());
        platform::help::command(platform::help::Contents);
        platform::HelpViewer* v = platform::help::viewer();
        const QImage shown =
            v->document()->resource(QTextDocument::ImageResource, QUrl(source)).value<QImage>();
        if (said.isEmpty()) {
            QCOMPARE(shown.size(), picture.size());
            QVERIFY(!v->toPlainText().contains(QStringLiteral("无法读取")));
        } else {
            QCOMPARE(shown.size(), QSize(1, 1)); // a blank pixel in its place
            QVERIFY2(v->toPlainText().contains(said), qPrintable(v->toPlainText()));
        }
    }

    void quitClosesTheViewer()
    {
        platform::help::setFile(QStringLiteral("qmhelp.hlp"));
        platform::help::command(platform::help::Contents);
        QVERIFY(platform::help::viewer());
        platform::help::command(platform::help::Quit);
        QVERIFY(!platform::help::viewer());
    }

    // A minimised viewer comes back when asked for again; it opens centred over
    // the window that asked, and Escape closes it.
    void askingAgainRestoresAMinimisedViewer()
    {
        QWidget asker;
        asker.setGeometry(100, 50, 600, 500); // the viewer fits on the screen around its centre
        asker.show();
        QVERIFY(QTest::qWaitForWindowActive(&asker));
        platform::help::setFile(QStringLiteral("qmhelp.hlp"));
        platform::help::command(platform::help::Contents);
        platform::HelpViewer* v = platform::help::viewer();
        QVERIFY(v && v->isVisible());
        QVERIFY((v->frameGeometry().center() - asker.frameGeometry().center()).manhattanLength() <= 4);
        v->showMinimized();
        QTRY_VERIFY(v->isMinimized());
        platform::help::command(platform::help::Contents);
        QVERIFY(!v->isMinimized());
        QVERIFY(v->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(v));
        QTest::keyClick(v, Qt::Key_Escape);
        QVERIFY(!v->isVisible());
    }

    void f1InAnOpenMenuAsksForTopicZero()
    {
        platform::help::setFile(QStringLiteral("qmhelp.hlp"));
        QWidget w;
        QTest::keyClick(&w, Qt::Key_F1);
        QVERIFY(!platform::help::viewer()); // no menu open: nothing
        QMenu menu;
        menu.addAction(QStringLiteral("索引"));
        menu.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QTest::keyClick(&menu, Qt::Key_F1);
        QVERIFY(platform::help::viewer() && platform::help::viewer()->isVisible());
        QCOMPARE(platform::help::viewer()->file(), QStringLiteral("qmhelp.hlp"));
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
