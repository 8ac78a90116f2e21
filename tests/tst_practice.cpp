#include "practice/schedule.h"

#include <QTest>

#include <map>

using practice::Progress;
using practice::Round;

namespace practice {
// How QCOMPARE shows a record that differs.
char* toString(const Progress& p)
{
    return qstrdup(QByteArray("box ") + QByteArray::number(p.box) + " due " + QByteArray::number(p.due) +
                   " right " + QByteArray::number(p.right) + " wrong " + QByteArray::number(p.wrong) +
                   " last " + QByteArray::number(p.last));
}
} // namespace practice

namespace {

QStringList split(const char* s)
{
    return QString::fromUtf8(s).split(u' ', Qt::SkipEmptyParts);
}

// The first five lung points, in standard order.
const QStringList kScope = split("中府 云门 天府 侠白 尺泽");

// Replays answers session by session: "1 中府+ 云门-; 2 中府+" is session 1
// with 中府 right and 云门 wrong, then session 2 with 中府 right.
std::map<QString, Progress> replay(const QString& history)
{
    std::map<QString, Progress> records;
    for (const QString& session : history.split(u';', Qt::SkipEmptyParts)) {
        QStringList words = session.split(u' ', Qt::SkipEmptyParts);
        const int number = words.takeFirst().toInt();
        for (const QString& answer : words) {
            Progress& p = records[answer.chopped(1)];
            p = practice::answered(p, answer.endsWith(u'+'), number, number * 1000);
        }
    }
    return records;
}

} // namespace

class TestPractice : public QObject {
    Q_OBJECT

private slots:
    // Answers over sessions, and the record that follows.
    void answersMoveAPointThroughTheBoxes_data()
    {
        QTest::addColumn<QString>("answers"); // session and sign, one answer each
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("due");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<bool>("learned");
        QTest::newRow("one right answer") << "1+" << 1 << 2 << 1 << 0 << false;
        QTest::newRow("up one box each time, due later each time") << "1+ 2+ 4+" << 3 << 8 << 3 << 0 << true;
        QTest::newRow("five boxes at most") << "1+ 2+ 4+ 8+ 16+ 32+" << 5 << 48 << 6 << 0 << true;
        QTest::newRow("a miss goes back to box 1, due at once") << "1+ 2+ 4+ 8-" << 1 << 8 << 3 << 1 << false;
        QTest::newRow("a new point missed") << "3-" << 1 << 3 << 0 << 1 << false;
        QTest::newRow("after a miss it climbs again") << "1+ 2+ 4- 4+" << 2 << 6 << 3 << 1 << false;
    }
    void answersMoveAPointThroughTheBoxes()
    {
        QFETCH(QString, answers);
        QFETCH(int, box);
        QFETCH(int, due);
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(bool, learned);
        Progress p;
        int session = 0;
        for (const QString& a : answers.split(u' ')) {
            session = a.chopped(1).toInt();
            p = practice::answered(p, a.endsWith(u'+'), session, 1000 * session);
        }
        QCOMPARE(p.box, box);
        QCOMPARE(p.due, due);
        QCOMPARE(p.right, right);
        QCOMPARE(p.wrong, wrong);
        QCOMPARE(p.last, qint64(1000 * session));
        QCOMPARE(practice::isLearned(p), learned);
    }

    // Answers over sessions, and the order of the round that follows.
    void roundOrderPutsDueThenNewThenTheRest_data()
    {
        QTest::addColumn<QString>("history");
        QTest::addColumn<int>("session");
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("nothing answered: scope order") << "" << 1 << 10 << kScope;
        QTest::newRow("a missed point comes back first, new ones after the due ones")
            << "1 中府+ 云门- 天府+" << 2 << 10 << split("云门 中府 天府 侠白 尺泽");
        QTest::newRow("known ones later, once due only after the new ones")
            << "1 中府+ 云门- 天府+; 2 云门+ 中府+ 天府-" << 3 << 10 << split("天府 侠白 尺泽 中府 云门");
        QTest::newRow("among the due, the lower box first although due later")
            << "1 中府+; 2 中府+; 5 云门-" << 6 << 3 << split("云门 中府 天府");
        QTest::newRow("the rest, earliest due first")
            << "1 中府+; 2 中府+; 3 中府+ 云门+" << 3 << 10 << split("天府 侠白 尺泽 云门 中府");
        QTest::newRow("at most size") << "1 中府+ 云门- 天府+" << 2 << 2 << split("云门 中府");
        QTest::newRow("size 0") << "1 中府-" << 1 << 0 << QStringList{};
    }
    void roundOrderPutsDueThenNewThenTheRest()
    {
        QFETCH(QString, history);
        QFETCH(int, session);
        QFETCH(int, size);
        QFETCH(QStringList, order);
        const auto records = replay(history);
        const auto progressOf = [&](const QString& name) {
            const auto it = records.find(name);
            return it == records.end() ? Progress{} : it->second;
        };
        QCOMPARE(practice::roundOrder(kScope, progressOf, session, size), order);
    }

    // A round's order, then each question it asks with the answer given.
    void aRoundBringsAMissBackThreeQuestionsLater_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("questions");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("bestStreak");
        QTest::addColumn<int>("streak");
        QTest::newRow("all right") << split("A B C D E") << "A+ B+ C+ D+ E+" << 5 << 5 << 5;
        QTest::newRow("a miss comes back as the third question after it")
            << split("A B C D E F") << "A- B+ C+ A+ D+ E+ F+" << 6 << 6 << 6;
        QTest::newRow("one question left: the miss comes back last")
            << split("A B C") << "A+ B- C+ B+" << 3 << 2 << 2;
        QTest::newRow("the last question missed: asked again at once")
            << split("A B C") << "A+ B+ C- C+" << 3 << 2 << 1;
        QTest::newRow("twice back at most") << split("A B") << "A- B+ A- A-" << 1 << 1 << 0;
        QTest::newRow("a miss ends the streak") << split("A B C D E") << "A+ B+ C+ D- E+ D+" << 5 << 3 << 2;
        QTest::newRow("nothing to ask") << QStringList{} << "" << 0 << 0 << 0;
    }
    void aRoundBringsAMissBackThreeQuestionsLater()
    {
        QFETCH(QStringList, order);
        QFETCH(QString, questions);
        QFETCH(int, right);
        QFETCH(int, bestStreak);
        QFETCH(int, streak);
        const QStringList asked = questions.split(u' ', Qt::SkipEmptyParts);
        QStringList points;
        for (const QString& q : asked)
            points << q.chopped(1);
        Round round(order);
        QCOMPARE(round.remaining(), int(order.size()));
        for (int i = 0; i < asked.size(); ++i) {
            const bool correct = asked[i].endsWith(u'+');
            QVERIFY(!round.done());
            QCOMPARE(round.current(), points[i]);
            QCOMPARE(round.asked(), i);
            QCOMPARE(round.again(), points.mid(0, i).contains(points[i]));
            // A miss that comes back keeps its place in the count.
            const bool comesBack = !correct && points.mid(i + 1).contains(points[i]);
            const int before = round.remaining();
            round.answer(correct);
            QCOMPARE(round.remaining(), before - (comesBack ? 0 : 1));
        }
        QVERIFY(round.done());
        QCOMPARE(round.remaining(), 0);
        QCOMPARE(round.asked(), int(asked.size()));
        QCOMPARE(round.right(), right);
        QCOMPARE(round.bestStreak(), bestStreak);
        QCOMPARE(round.streak(), streak);
    }
};

QTEST_GUILESS_MAIN(TestPractice)
#include "tst_practice.moc"
