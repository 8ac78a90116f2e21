#include "platform/errorreport.h"
#include "testsupport.h"

#include <QTest>

class TestErrorReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setApplicationDisplayName(QStringLiteral("明针图录")); }

    void fullStopIsAddedOnce_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << "'x' is not a valid integer value"
                              << "'x' is not a valid integer value.";
        QTest::newRow("ascii stop") << "Done."
                                    << "Done.";
        QTest::newRow("chinese stop") << "找不到文件。"
                                      << "找不到文件。";
        QTest::newRow("exclamation mark") << "出错！"
                                          << "出错！";
        QTest::newRow("chinese without a stop") << "找不到文件"
                                                << "找不到文件。";
        QTest::newRow("after a closing quote") << "无法打开文件“a.txt”"
                                               << "无法打开文件“a.txt”。";
        QTest::newRow("empty") << ""
                               << ".";
    }
    void fullStopIsAddedOnce()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(platform::reportText(message), shown);
    }

    // A raising handler stops where it raised, keeps what it did, and the error
    // reaches one error box with the application title and an error icon.
    void guardedHandlerReportsAndKeepsEarlierWork()
    {
        testsupport::ModalAnswerer answerer;
        int done = 0;
        platform::guarded([&] {
            done = 1;
            throw platform::ConversionError(QStringLiteral("'07a' is not a valid integer value"));
            done = 2; // never reached
        });
        QCOMPARE(done, 1);
        QCOMPARE(answerer.seen.size(), size_t(1));
        QCOMPARE(answerer.seen[0].title, QStringLiteral("明针图录"));
        QCOMPARE(answerer.seen[0].text, QStringLiteral("'07a' is not a valid integer value."));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Critical);
    }

    // Errors raised while a box is open (a timer, repeated events) never stack a
    // second box: repeats are dropped, a new text follows once the box is closed.
    void boxesNeverStack()
    {
        testsupport::ModalAnswerer answerer;
        bool raisedMore = false;
        answerer.onBox = [&](QMessageBox*) {
            if (raisedMore) return;
            raisedMore = true;
            for (int i = 0; i < 3; ++i)
                platform::reportError(QStringLiteral("第一个错误"));
            platform::reportError(QStringLiteral("第二个错误"));
            platform::reportError(QStringLiteral("第二个错误"));
        };
        platform::reportError(QStringLiteral("第一个错误"));
        QCOMPARE(answerer.seen.size(), size_t(2));
        QCOMPARE(answerer.seen[0].text, QStringLiteral("第一个错误。"));
        QCOMPARE(answerer.seen[1].text, QStringLiteral("第二个错误。"));
        for (const auto& s : answerer.seen)
            QCOMPARE(s.openModals, 1);
    }
};

QTEST_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
