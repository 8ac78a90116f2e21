#include "atlas/figures.h"
#include "platform/datadir.h"
#include "platform/picture.h"
#include "practice/practiceview.h"
#include "practice/progressstore.h"
#include "records/columns.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include <sqlite3.h>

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

// The pixels of the figure in the blue of the atlas's dots.
int bluePixels(const PracticeView& view)
{
    const QImage& image = view.figure()->image();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == 0x0000ff) ++n;
    return n;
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

    void cleanup()
    {
        QFile::remove(storePath());
        QVERIFY(!QFileInfo::exists(storePath() + QStringLiteral("-wal")));
    }

    // The dotted figure has the atlas's blue dots, which the bare one lacks.
    void theDottedFigureHasBlueDots()
    {
        PracticeView view(storePath());
        view.setVariant(practice::Variant::Dots);
        view.startRound(Mode::Find, QStringList{QStringLiteral("尺泽")});
        QVERIFY(!view.bare());
        QVERIFY(bluePixels(view) > 100);
    }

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
        QVERIFY(!view.bare()); // a new point is found among the dots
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
        // A first right answer is level 1; a first miss level 0.
        QCOMPARE(view.store().progress(point).level, right ? 1 : 0);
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

    // On the bare figure a press counts within half a cun where the figure has
    // a scale (尺泽 on figure 5, 中府 on figure 2), else within 8 pixels (辄筋
    // on figure 4).
    void locateOnTheBareBody_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<double>("away"); // cun on a scaled figure, else pixels
        QTest::addColumn<bool>("right");
        QTest::newRow("尺泽, 0.4 cun") << "尺泽" << 0.4 << true;
        QTest::newRow("尺泽, 0.6 cun") << "尺泽" << 0.6 << false;
        QTest::newRow("中府, 0.4 cun") << "中府" << 0.4 << true;
        QTest::newRow("中府, 0.6 cun") << "中府" << 0.6 << false;
        QTest::newRow("辄筋, 8 pixels") << "辄筋" << 8.0 << true;
        QTest::newRow("辄筋, 9 pixels") << "辄筋" << 9.0 << false;
    }
    void locateOnTheBareBody()
    {
        QFETCH(QString, point);
        QFETCH(double, away);
        QFETCH(bool, right);
        const auto* p = records::PointIndex::shared()->find(point);
        const auto scale = practice::FigureScales::fromDataDirectory(*records::PointIndex::shared())
                               .pixelsPerCun(p->figure());
        const int dx = int(std::lround(scale ? away * *scale : away));
        PracticeView view(storePath());
        view.show();
        view.setVariant(practice::Variant::Bare);
        view.startRound(Mode::Find, QStringList{point});
        QVERIFY(view.bare());
        QVERIFY(view.prompt()->text().contains(scale ? QStringLiteral("半寸") : QStringLiteral("8像素")));
        QVERIFY(bluePixels(view) == 0);
        const QPoint press = centreOf(point) + QPoint(dx, 0);
        QTest::mouseClick(view.figure(), Qt::LeftButton, {}, press);
        QVERIFY(view.answered());
        QCOMPARE(view.outcome()->right, right);
        QCOMPARE(view.outcome()->pixels, dx);
        QCOMPARE(bool(view.outcome()->cun), bool(scale));
        if (scale) {
            QVERIFY(std::abs(*view.outcome()->cun - dx / *scale) < 1e-9);
            QVERIFY(view.verdict()->text().contains(QStringLiteral("约%1寸").arg(dx / *scale, 0, 'f', 1)));
        }
        QCOMPARE(view.verdict()->text().contains(QStringLiteral("超出了")), !right);
        // The true place and the press both shown.
        QCOMPARE(pixel(view, centreOf(point)), qRgb(208, 0, 0) & 0xffffff);
        QCOMPARE(pixel(view, press + QPoint(2, 0)), qRgb(0, 122, 0) & 0xffffff);
        QCOMPARE(view.store().progress(point).level, right ? 1 : 0);
    }

    // A round of 找穴 on the bare body over 手太阴肺经, set up and answered with
    // the window's own controls; then the window opened again on a later day.
    void bareRoundOverLungAcrossDays()
    {
        int day = 2460500;
        const auto clock = [&day] { return day; };
        QString first, missed;
        QStringList asked;
        {
            PracticeView view(storePath(), clock);
            view.show();
            auto* mode = view.findChild<QComboBox*>(QStringLiteral("PracticeMode"));
            auto* kind = view.findChild<QComboBox*>(QStringLiteral("PracticeScopeKind"));
            auto* variant = view.findChild<QComboBox*>(QStringLiteral("PracticeVariant"));
            QCOMPARE(mode->currentIndex(), int(Mode::Both)); // nothing chosen yet
            mode->setCurrentIndex(int(Mode::Find));
            kind->setCurrentIndex(int(practice::ScopeKind::Page)); // 手太阴肺经 first
            variant->setCurrentIndex(int(practice::Variant::Bare));
            QCOMPARE(view.progressTable()->rowCount(), 11);
            QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("PracticeStart")), Qt::LeftButton);
            // A few new points, the first of the channel, not in its order every time.
            QCOMPARE(view.score()->text().contains(QStringLiteral("还有%1题").arg(practice::kNewPerRound)),
                     true);
            first = view.asked();
            QVERIFY(view.bare());
            QCOMPARE(bluePixels(view), 0);
            const auto scale = practice::FigureScales::fromDataDirectory(*records::PointIndex::shared())
                                   .pixelsPerCun(records::PointIndex::shared()->find(first)->figure());
            QVERIFY(scale);
            QTest::mouseClick(view.figure(), Qt::LeftButton, {},
                              centreOf(first) + QPoint(0, int(std::lround(0.4 * *scale))));
            QVERIFY(view.outcome()->right);
            QTest::keyClick(&view, Qt::Key_Return);
            missed = view.asked();
            QCOMPARE(bluePixels(view), 0);
            QTest::mouseClick(view.figure(), Qt::LeftButton, {},
                              centreOf(missed) + QPoint(0, -int(std::lround(0.7 * *scale))));
            QVERIFY(!view.outcome()->right);
            QVERIFY(view.verdict()->text().contains(QStringLiteral("寸，超出了半寸")));
            QTest::keyClick(&view, Qt::Key_Return);
            asked << first << missed;
            while (!view.asked().isEmpty()) {
                if (!asked.contains(view.asked())) asked << view.asked();
                QCOMPARE(bluePixels(view), 0);
                QTest::mouseClick(view.figure(), Qt::LeftButton, {}, centreOf(view.asked()));
                QVERIFY(view.outcome()->right);
                QTest::keyClick(&view, Qt::Key_Return);
            }
            QCOMPARE(asked.size(), practice::kNewPerRound);
            QVERIFY(view.verdict()->text().contains(QStringLiteral("要复习：%1").arg(missed)));
            // Per point its level, when it is due and its last result.
            const QTableWidget* table = view.progressTable();
            for (int r = 0; r < table->rowCount(); ++r) {
                const QString name = table->item(r, 0)->text();
                const QString level = name == missed         ? QStringLiteral("0级")
                                      : asked.contains(name) ? QStringLiteral("1级")
                                                             : QStringLiteral("未练");
                QCOMPARE(table->item(r, 1)->text(), level);
                if (name == missed) QCOMPARE(table->item(r, 2)->text(), QStringLiteral("今天"));
                if (name == first) QCOMPARE(table->item(r, 2)->text(), QStringLiteral("明天"));
                if (name == missed) QCOMPARE(table->item(r, 3)->text(), QStringLiteral("答错（找穴）"));
            }
            // Per meridian, how many stand at each level.
            QCOMPARE(view.learned()->item(0, 1)->text(),
                     QString::number(11 - practice::kNewPerRound));            // 未练
            QCOMPARE(view.learned()->item(0, 2)->text(), QStringLiteral("1")); // 0级
            QCOMPARE(view.learned()->item(0, 3)->text(), QString::number(practice::kNewPerRound - 1)); // 1级
            QCOMPARE(view.learned()->item(0, 8)->text(), QStringLiteral("0")); // 已掌握
        }
        // Two days on, the window remembers the choices and asks the missed
        // point first, then the due ones, then new ones.
        day += 2;
        PracticeView view(storePath(), clock);
        view.show();
        QCOMPARE(view.findChild<QComboBox*>(QStringLiteral("PracticeMode"))->currentIndex(), int(Mode::Find));
        QCOMPARE(view.findChild<QComboBox*>(QStringLiteral("PracticeScopeKind"))->currentIndex(),
                 int(practice::ScopeKind::Page));
        QCOMPARE(view.findChild<QComboBox*>(QStringLiteral("PracticeScope"))->currentIndex(), 0);
        QCOMPARE(view.findChild<QComboBox*>(QStringLiteral("PracticeVariant"))->currentIndex(),
                 int(practice::Variant::Bare));
        QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("PracticeStart")), Qt::LeftButton);
        QCOMPARE(view.asked(), missed);
        QStringList due = asked;
        due.removeOne(missed);
        for (int i = 0; i < int(due.size()); ++i) {
            view.pressAt(centreOf(view.asked()));
            view.next();
            QVERIFY2(due.contains(view.asked()), qPrintable(view.asked()));
        }
        view.pressAt(centreOf(view.asked()));
        view.next();
        QVERIFY(!asked.contains(view.asked()) && !view.asked().isEmpty()); // then a new one
    }

    // Asked both ways, a point is found first and named the next time.
    void bothWaysTakeTurns()
    {
        int day = 2460500;
        PracticeView view(storePath(), [&day] { return day; });
        const QStringList hegu{QStringLiteral("合谷")};
        view.startRound(Mode::Both, hegu);
        QCOMPARE(view.way(), practice::Direction::Find);
        view.pressAt(centreOf(hegu[0]));
        ++day;
        view.startRound(Mode::Both, hegu);
        QCOMPARE(view.way(), practice::Direction::Name);
        QVERIFY(view.nameBox()->isEnabled());
        view.answerName(hegu[0]);
        QCOMPARE(view.store().progress(hegu[0]).level, 2);
        QCOMPARE(view.store().progress(hegu[0]).asked, practice::Direction::Name);
    }

    // Whenever a 认穴 question is shown the name box has the focus, so that
    // what the learner types goes in: after 下一题 as at the start.
    void theNameBoxHasTheFocusAfterNext()
    {
        PracticeView view(storePath());
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.startRound(Mode::Name, QStringList{QStringLiteral("后溪"), QStringLiteral("合谷")});
        QVERIFY(view.nameBox()->hasFocus());
        QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("PracticeChoice1")), Qt::LeftButton);
        QVERIFY(view.answered());
        QVERIFY(!view.nameBox()->hasFocus());
        QTest::mouseClick(view.nextButton(), Qt::LeftButton);
        QVERIFY(!view.answered());
        QVERIFY(view.nameBox()->hasFocus());
        // Typed where the focus is, the name answers.
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, view.asked(),
                            Qt::NoModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(view.answered());
        QVERIFY(view.outcome()->right);
    }

    // 认穴 by keyboard alone: the name typed with Enter, or a choice by its digit.
    void nameTheMarkedPoint()
    {
        PracticeView view(storePath());
        view.show();
        view.activateWindow();
        view.startRound(Mode::Name, QStringList{QStringLiteral("后溪")});
        QCOMPARE(view.asked(), QStringLiteral("后溪"));
        QCOMPARE(pixel(view, centreOf(QStringLiteral("后溪"))), qRgb(208, 0, 0) & 0xffffff);
        QCOMPARE(view.choices().size(), 4);
        QVERIFY(view.choices().contains(QStringLiteral("后溪")));
        view.nameBox()->setText(QStringLiteral("後谿")); // typed in traditional characters
        QTest::keyClick(view.nameBox(), Qt::Key_Return);
        QVERIFY(view.outcome()->right);
        QTest::keyClick(&view, Qt::Key_Return);
        QVERIFY(view.prompt()->text().contains(QStringLiteral("本轮结束")));
        view.startRound(Mode::Name, QStringList{QStringLiteral("合谷")});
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
    // A due day read from the file may be any number: the progress table
    // says it in words, with no overflow on the way.
    void extremeDueDaysShowInWords_data()
    {
        QTest::addColumn<qint64>("due");
        QTest::addColumn<QString>("shown");
        QTest::newRow("long past") << -(qint64(1) << 40) << QStringLiteral("今天");
        QTest::newRow("far ahead") << (qint64(1) << 40) << QStringLiteral("天后");
    }
    void extremeDueDaysShowInWords()
    {
        QFETCH(qint64, due);
        QFETCH(QString, shown);
        {
            practice::ProgressStore store(storePath());
            store.record(QStringLiteral("中府"), true, practice::Direction::Find);
        }
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(storePath()).constData(), &db), SQLITE_OK);
        const QByteArray sql = "UPDATE progress SET due = " + QByteArray::number(due);
        QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        PracticeView view(storePath());
        const auto* table = view.findChild<QTableWidget*>(QStringLiteral("PracticeProgress"));
        QString text;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0)->text() == QStringLiteral("中府")) text = table->item(r, 2)->text();
        QVERIFY2(text.contains(shown), qPrintable(text));
    }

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
