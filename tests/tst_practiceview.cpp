#include "atlas/figures.h"
#include "platform/datadir.h"
#include "platform/picture.h"
#include "practice/practiceview.h"
#include "records/columns.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

using practice::Mode;
using practice::PracticeView;
using records::Column;

namespace {

// A point's centre on its figure, from the table.
QPoint centreOf(const QString& name)
{
    const auto* p = records::PointIndex::shared()->find(name);
    return {p->text(Column::X).toInt(), p->text(Column::Y).toInt()};
}

QRgb pixel(const PracticeView& view, QPoint at)
{
    return view.figure()->image().pixel(at) & 0xffffff;
}

} // namespace

// The practice window over the real points and figures, with its progress in a
// temporary folder.
class TestPracticeView : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString storePath() const { return dir_.filePath(QStringLiteral("p/practice.db")); }

private slots:
    void initTestCase()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        QVERIFY(QDir::setCurrent(QStringLiteral(MZ_DATA_DIR)));
        QVERIFY(records::PointIndex::shared());
    }

    void cleanup() { QFile::remove(storePath()); }

    // Categories are read from the start of each part of 特定穴.
    void categories_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("some");
        QTest::addColumn<QStringList>("none");
        QTest::addColumn<int>("count");
        auto l = [](const char* s) { return QString::fromUtf8(s).split(u' ', Qt::SkipEmptyParts); };
        QTest::newRow("井穴") << "井穴" << l("少商 至阴 涌泉") << l("列缺") << 12;
        QTest::newRow("合穴 not 下合穴") << "合穴" << l("尺泽 足三里") << l("上巨虚 委阳") << 12;
        QTest::newRow("下合穴") << "下合穴" << l("足三里 上巨虚 委阳") << l("尺泽") << 6;
        QTest::newRow("八会穴") << "八会穴" << l("中脘 太渊 膻中") << l("列缺") << 8;
        QTest::newRow("八脉交会穴") << "八脉交会穴" << l("列缺 公孙 内关") << l("中脘") << 8;
        QTest::newRow("募穴") << "募穴" << l("中府 中脘 期门") << l("太渊") << 12;
        QTest::newRow("五输穴") << "五输穴" << l("少商 鱼际 太渊 经渠 尺泽") << l("列缺 中府") << 60;
    }
    void categories()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, some);
        QFETCH(QStringList, none);
        QFETCH(int, count);
        int index = -1;
        for (int i = 0; i < int(std::size(practice::kCategories)); ++i)
            if (QString::fromUtf16(practice::kCategories[i]) == category) index = i;
        QVERIFY(index >= 0);
        const QStringList points = practice::pointsOf(*records::PointIndex::shared(),
                                                      {practice::ScopeKind::Category, index});
        for (const QString& n : some)
            QVERIFY2(points.contains(n), qPrintable(n));
        for (const QString& n : none)
            QVERIFY2(!points.contains(n), qPrintable(n));
        QCOMPARE(points.size(), count);
    }

    // A press counts when it falls in the dot's square, the fixed marks of a
    // point included; beside it, the right dot is shown red, the press green,
    // and the distance given.
    void pressOnAndBeside_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("pixels");
        const QPoint hegu = centreOf(QStringLiteral("合谷"));
        QTest::newRow("on the dot") << "合谷" << hegu << true << -1;
        QTest::newRow("at the square's edge") << "合谷" << hegu + QPoint(3, -3) << true << -1;
        QTest::newRow("just outside") << "合谷" << hegu + QPoint(4, 0) << false << 4;
        QTest::newRow("far off") << "合谷" << hegu + QPoint(30, 40) << false << 50;
        QTest::newRow("华佗夹脊's row") << "华佗夹脊" << centreOf(QStringLiteral("华佗夹脊")) << true << -1;
        QTest::newRow("华佗夹脊's fixed mark") << "华佗夹脊" << QPoint(196, 250) << true << -1;
        QTest::newRow("beside the fixed mark") << "华佗夹脊" << QPoint(190, 250) << false << 6;
    }
    void pressOnAndBeside()
    {
        QFETCH(QString, point);
        QFETCH(QPoint, press);
        QFETCH(bool, right);
        QFETCH(int, pixels);
        PracticeView view(storePath());
        view.show();
        view.startRound(Mode::Find, QStringList{point});
        QCOMPARE(view.asked(), point);
        QVERIFY(view.prompt()->text().contains(point));
        QTest::mouseClick(view.figure(), Qt::LeftButton, {}, press);
        QVERIFY(view.answered());
        QCOMPARE(view.outcome()->right, right);
        QCOMPARE(view.outcome()->pixels, pixels);
        if (right) {
            QVERIFY(view.verdict()->text().startsWith(QStringLiteral("答对了")));
        } else {
            QCOMPARE(pixel(view, press), qRgb(0, 122, 0) & 0xffffff);
            QVERIFY(view.verdict()->text().contains(QStringLiteral("相距%1像素").arg(pixels)));
        }
        QCOMPARE(pixel(view, centreOf(point)), qRgb(208, 0, 0) & 0xffffff);
        QCOMPARE(view.store().progress(point).box, 1);
        QCOMPARE(view.store().progress(point).wrong, right ? 0 : 1);
    }

    // 合谷 is on figure 6, whose scale is known: a miss is also told in cun.
    void missInCun()
    {
        PracticeView view(storePath());
        view.startRound(Mode::Find, QStringList{QStringLiteral("合谷")});
        view.pressAt(centreOf(QStringLiteral("合谷")) + QPoint(0, 40));
        QVERIFY(view.outcome()->cun);
        QVERIFY(*view.outcome()->cun > 1.5 && *view.outcome()->cun < 5);
        QVERIFY(view.verdict()->text().contains(QStringLiteral("寸")));
    }

    // A 找穴 round over 手太阴肺经: a miss comes back within the round, and
    // first in the next one; the score and the learned counts follow.
    void roundOverLung()
    {
        PracticeView view(storePath());
        view.show();
        view.startRound(Mode::Find, practice::Scope{practice::ScopeKind::Page, 0});
        const QString first = view.asked(), second = [&] {
            view.pressAt(centreOf(first));
            QTest::keyClick(&view, Qt::Key_Return);
            return view.asked();
        }();
        QVERIFY(first != second && !second.isEmpty());
        view.pressAt(centreOf(second) + QPoint(20, 0));
        QVERIFY(!view.outcome()->right);
        QVERIFY(view.score()->text().contains(QStringLiteral("答对1题，共答2题")));
        QTest::keyClick(&view, Qt::Key_Return);
        int until = 0;
        while (view.asked() != second && !view.asked().isEmpty() && until < 10) {
            view.pressAt(centreOf(view.asked()));
            view.next();
            ++until;
        }
        QCOMPARE(view.asked(), second);
        QCOMPARE(until, practice::Round::kGap - 1);
        // The second try is practice: it leaves the point in box 1.
        view.pressAt(centreOf(second));
        QVERIFY(view.outcome()->right);
        QCOMPARE(view.store().progress(second).box, 1);
        QCOMPARE(view.store().progress(second).wrong, 1);
        while (!view.asked().isEmpty()) {
            if (!view.answered()) view.pressAt(centreOf(view.asked()));
            view.next();
        }
        QVERIFY(view.prompt()->text().contains(QStringLiteral("本轮结束")));
        view.startRound(Mode::Find, practice::Scope{practice::ScopeKind::Page, 0});
        QCOMPARE(view.asked(), second);
        QVERIFY(view.learned()->item(0)->text().contains(QStringLiteral("已掌握0/11")));
    }

    // 认穴 by keyboard alone: the name typed with Enter, or a choice by its digit.
    void nameTheMarkedPoint()
    {
        PracticeView view(storePath());
        view.show();
        view.activateWindow();
        view.startRound(Mode::Name, QStringList{QStringLiteral("后溪"), QStringLiteral("合谷")});
        QCOMPARE(view.asked(), QStringLiteral("后溪"));
        QCOMPARE(pixel(view, centreOf(QStringLiteral("后溪"))), qRgb(208, 0, 0) & 0xffffff);
        QCOMPARE(view.choices().size(), 4);
        QVERIFY(view.choices().contains(QStringLiteral("后溪")));
        view.nameBox()->setText(QStringLiteral("後谿")); // typed in traditional characters
        QTest::keyClick(view.nameBox(), Qt::Key_Return);
        QVERIFY(view.outcome()->right);
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(view.asked(), QStringLiteral("合谷"));
        const int wrong = view.choices().indexOf(QStringLiteral("合谷")) == 0 ? 1 : 0;
        view.nameBox()->clearFocus();
        QTest::keyClick(&view, Qt::Key(Qt::Key_1 + wrong));
        QVERIFY(view.answered());
        QVERIFY(!view.outcome()->right);
        QVERIFY(view.verdict()->text().contains(QStringLiteral("合谷")));
    }

    // Progress outlives the window; a file cut short is set aside with a word to
    // the learner, and practice starts afresh.
    void progressAcrossRestartsAndDamage()
    {
        {
            PracticeView view(storePath());
            view.startRound(Mode::Find, QStringList{QStringLiteral("少商")});
            view.pressAt(centreOf(QStringLiteral("少商")));
        }
        {
            PracticeView view(storePath());
            QCOMPARE(view.store().progress(QStringLiteral("少商")).right, 1);
            QVERIFY(view.findChild<QMessageBox*>(QStringLiteral("PracticeNotice")) == nullptr);
        }
        QFile f(storePath());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(f.size() / 3));
        f.close();
        PracticeView view(storePath());
        QCOMPARE(view.store().progress(QStringLiteral("少商")).right, 0);
        QVERIFY(view.findChild<QMessageBox*>(QStringLiteral("PracticeNotice")) != nullptr);
        QVERIFY(!view.findChild<QLabel*>(QStringLiteral("PracticeStoreNote"))->text().isEmpty());
        const QStringList aside = QDir(QFileInfo(storePath()).path())
                                      .entryList({QStringLiteral("practice.db.broken-*")}, QDir::Files);
        QVERIFY(!aside.isEmpty());
    }
};

QTEST_MAIN(TestPracticeView)
#include "tst_practiceview.moc"
