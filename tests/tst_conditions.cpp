#include "conditions/treatments.h"
#include "platform/datadir.h"
#include "platform/error.h"
#include "records/pointindex.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

QStringList acupointSources()
{
    QStringList out;
    const QDir dir(QStringLiteral(MZ_SOURCE_DIR "/data/acupoints"));
    for (const QString& f : dir.entryList({QStringLiteral("[0-9][0-9]-*.tsv")}, QDir::Files, QDir::Name))
        out << dir.filePath(f);
    return out;
}

const char* const kGood = "科别\t内科\n"
                          "病证\t便秘\n"
                          "别名\t大便干结、constipation\n"
                          "主穴\t天枢、大肠俞、上巨虚、支沟\n"
                          "配穴\t证型\t热秘\t合谷、曲池\n"
                          "操作\t毫针刺，实泻虚补。\n"
                          "方义\t取大肠的募穴、背俞穴和下合穴。\n";

} // namespace

// The treatments of conditions: the build's check of their sources, and the
// lookup the search and the window read them through.
class TestConditions : public QObject {
    Q_OBJECT

    struct Run {
        int code;
        QString out, err;
    };
    static Run tool(const QString& name, const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(MZ_BIN_DIR "/") + name, args);
        if (!p.waitForFinished(60000)) return {-1, {}, {}};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    // A fault in a department file, in the sites or in the standard names: the
    // build refuses it, naming the file, the line and the value, and writes
    // nothing.
    void theBuildRefusesAFaultySource_data()
    {
        QTest::addColumn<QString>("file"); // which source holds the fault
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("says");
        const QString good = QString::fromUtf8(kGood);
        auto row = [&](const char* name, const char* file, const QString& text, QStringList says) {
            QTest::newRow(name) << QString::fromLatin1(file) << text << says;
        };
        row("an unknown point", "dept",
            QString(good).replace(QStringLiteral("上巨虚"), QStringLiteral("上巨墟")),
            {QStringLiteral("dept.tsv:4:"), QStringLiteral("上巨墟")});
        row("a duplicate condition", "dept", good + QString::fromUtf8(kGood).section(u'\n', 1),
            {QStringLiteral("dept.tsv:8:"), QStringLiteral("便秘"), QStringLiteral("dept.tsv:2")});
        row("a 配穴 line short of a column", "dept",
            QString(good).replace(QStringLiteral("证型\t热秘\t"), QStringLiteral("热秘\t")),
            {QStringLiteral("dept.tsv:5:"), QStringLiteral("配穴")});
        row("an unknown kind of 配穴", "dept",
            QString(good).replace(QStringLiteral("证型"), QStringLiteral("分型")),
            {QStringLiteral("dept.tsv:5:"), QStringLiteral("分型")});
        row("an unknown entry", "dept", good + QStringLiteral("出处\t教材\n"),
            {QStringLiteral("dept.tsv:8:"), QStringLiteral("出处")});
        row("a condition without 方义", "dept", good.section(u'\n', 0, 5) + u'\n',
            {QStringLiteral("dept.tsv:2:"), QStringLiteral("方义")});
        row("no department first", "dept", good.section(u'\n', 1),
            {QStringLiteral("dept.tsv:1:"), QStringLiteral("科别")});
        row("an empty name in a list", "dept",
            QString(good).replace(QStringLiteral("合谷、曲池"), QStringLiteral("合谷、、曲池")),
            {QStringLiteral("dept.tsv:5:")});
        row("a blank around an alias", "dept",
            QString(good).replace(QStringLiteral("、constipation"), QStringLiteral("、 constipation")),
            {QStringLiteral("dept.tsv:3:")});
        row("a group of sites with an unknown point", "sites",
            QStringLiteral("名目\t组内各穴\t说明\n四关\t合谷、太衡\t两合谷、两太冲\n"),
            {QStringLiteral("sites.tsv:2:"), QStringLiteral("太衡")});
        row("a standard name of no point", "names", QStringLiteral("标准名\t表中穴名\n水沟\t人冲\n"),
            {QStringLiteral("names.tsv:2:"), QStringLiteral("人冲")});
    }
    void theBuildRefusesAFaultySource()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QStringList, says);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString dept = QString::fromUtf8(kGood);
        QString sites = readFile(QStringLiteral(MZ_SOURCE_DIR "/data/conditions/sites.tsv"));
        QString names = readFile(QStringLiteral(MZ_SOURCE_DIR "/data/acupoints/standard-names.tsv"));
        (file == QStringLiteral("dept") ? dept : file == QStringLiteral("sites") ? sites : names) = text;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("dept.tsv")), dept));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("sites.tsv")), sites));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("names.tsv")), names));
        QDir(dir.path()).mkdir(QStringLiteral("out"));
        const QString out = dir.filePath(QStringLiteral("out"));
        const Run r = tool(QStringLiteral("build-conditions"),
                           QStringList{out, dir.filePath(QStringLiteral("names.tsv")),
                                       dir.filePath(QStringLiteral("sites.tsv")),
                                       dir.filePath(QStringLiteral("dept.tsv")), QStringLiteral("--points")} +
                               acupointSources());
        QCOMPARE(r.code, 1);
        for (const QString& s : says)
            QVERIFY2(r.err.contains(s), qPrintable(r.err));
        QVERIFY(QDir(out).isEmpty());
    }

    // A good source is built, and what the build writes reads back the same.
    void theBuiltFormReadsBack()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("dept.tsv")), QString::fromUtf8(kGood)));
        const Run r =
            tool(QStringLiteral("build-conditions"),
                 QStringList{dir.path(), QStringLiteral(MZ_SOURCE_DIR "/data/acupoints/standard-names.tsv"),
                             QStringLiteral(MZ_SOURCE_DIR "/data/conditions/sites.tsv"),
                             dir.filePath(QStringLiteral("dept.tsv")), QStringLiteral("--points")} +
                     acupointSources());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("内科 1")));
        platform::setDataDirectory(dir.path());
        const conditions::Treatments t = conditions::Treatments::fromDataDirectory();
        QCOMPARE(t.conditions().size(), size_t(1));
        const conditions::Condition& c = t.conditions().front();
        QCOMPARE(c.department, QStringLiteral("内科"));
        QCOMPARE(c.main.front().points, QStringLiteral("天枢 大肠俞 上巨虚 支沟").split(u' '));
        QCOMPARE(c.added.front().kind, QStringLiteral("证型"));
        QCOMPARE(c.added.front().label, QStringLiteral("热秘"));
        QVERIFY(!c.method.isEmpty() && !c.rationale.isEmpty() && c.note.isEmpty());
    }

    // Points as the sources write them, as the table names them: standard
    // names become the table's names, groups their members, sites nothing.
    void pointsResolveToTheTable()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        const auto index = records::PointIndex::shared();
        QVERIFY(index);
        const conditions::Treatments t = conditions::Treatments::parse(
            {{QStringLiteral("f.tsv"), QStringLiteral("科别\t急症\n病证\t晕厥\n别名\t昏倒、Fainting\n"
                                                      "主穴\t水沟、百会、四关、阿是穴\n"
                                                      "配穴\t证型\t虚证\t气海、百会、关元\n"
                                                      "操作\t雀啄法。\n方义\t醒脑开窍。\n")}},
            conditions::Sites::parse(readFile(QStringLiteral(MZ_DATA_DIR "/sites.tsv")),
                                     QStringLiteral("sites.tsv")),
            {}, false);
        const conditions::Condition* c = t.find(QStringLiteral("fainting"));
        QVERIFY(c && c == t.find(QStringLiteral("晕厥")) && c == t.find(QStringLiteral("昏倒")));
        QVERIFY(!t.find(QStringLiteral("晕")));
        QCOMPARE(t.mainPoints(*c, *index), QStringLiteral("人中 百会 合谷 太冲").split(u' '));
        QCOMPARE(t.addedPoints(*c, *index), QStringLiteral("气海 关元").split(u' '));
    }

    // The lines a reader asks for go first; the 主穴 of a line asked for stand
    // alone, the others after the 配穴.
    void theLinesAskedForGoFirst()
    {
        const auto index = records::PointIndex::shared();
        const conditions::Treatments t = conditions::Treatments::parse(
            {{QStringLiteral("f.tsv"), QStringLiteral("科别\t皮外伤科\n病证\t扭伤\n"
                                                      "主穴\t腰部\t大肠俞、委中\n主穴\t踝部\t申脉、丘墟\n"
                                                      "配穴\t部位\t腰部正中\t水沟\n配穴\t症状\t肿甚\t阴陵泉\n"
                                                      "操作\t泻法。\n方义\t以痛为腧。\n")}},
            conditions::Sites::parse(readFile(QStringLiteral(MZ_DATA_DIR "/sites.tsv")),
                                     QStringLiteral("sites.tsv")));
        const conditions::Condition& c = t.conditions().front();
        auto ankle = [](const conditions::PointLine& l) {
            return l.label == QStringLiteral("踝部") ? 0 : l.label.startsWith(QStringLiteral("腰")) ? 2 : 1;
        };
        QCOMPARE(t.mainPoints(c, *index, ankle), QStringLiteral("申脉 丘墟").split(u' '));
        QCOMPARE(t.addedPoints(c, *index, ankle), QStringLiteral("阴陵泉 人中 大肠俞 委中").split(u' '));
        QCOMPARE(t.mainPoints(c, *index), QStringLiteral("大肠俞 委中 申脉 丘墟").split(u' '));
    }

    // The treatments the build holds: every point resolves (a 主穴 may be a
    // site alone, as 阿是穴 for 痹证), and every department is one of the
    // chapters.
    void theBuiltTreatmentsHoldTogether()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        const conditions::Treatments t = conditions::Treatments::fromDataDirectory();
        if (t.conditions().empty()) QSKIP("the build holds no treatments yet");
        const auto index = records::PointIndex::shared();
        for (const conditions::Condition& c : t.conditions()) {
            QVERIFY2(conditions::departmentOrder().contains(c.department), qPrintable(c.department));
            for (const auto* lines : {&c.main, &c.added})
                for (const conditions::PointLine& line : *lines)
                    for (const QString& p : line.points)
                        QVERIFY2(!t.pointsOf(p, *index).isEmpty() || t.sites().find(p),
                                 qPrintable(c.name + u' ' + p));
        }
    }
};

QTEST_GUILESS_MAIN(TestConditions)
#include "tst_conditions.moc"
