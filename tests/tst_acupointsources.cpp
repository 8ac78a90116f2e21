#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTest>

// The acupoint table is built from text sources; a malformed source must stop
// the build with a message that names the file and line.
class TestAcupointSources : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    const QString header = QStringLiteral("穴名\t归经\t定位\t主治\t操作\t特定穴\t附注\t拼音\t代码\t繁体\t港澳\n");

    static QString line(const QString& name, int columns = 11)
    {
        QStringList f{name};
        while (f.size() < columns)
            f << QStringLiteral("x");
        return f.join(u'\t') + u'\n';
    }
    QString write(const QString& file, const QByteArray& text)
    {
        const QString path = dir_.filePath(file);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return path;
    }

private slots:
    void rejectsMalformedSources_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("says");
        const QString ok = header + line(QStringLiteral("中府"));
        QTest::newRow("too few columns")
            << (ok + line(QStringLiteral("云门"), 8)).toUtf8() << ":3: 8 columns";
        QTest::newRow("too many columns")
            << (ok + line(QStringLiteral("云门"), 12)).toUtf8() << ":3: 12 columns";
        QTest::newRow("duplicate name")
            << (ok + line(QStringLiteral("中府"))).toUtf8() << ":3: duplicate name 中府";
        QTest::newRow("empty name") << (ok + line(QString())).toUtf8() << ":3: empty point name";
        QTest::newRow("trailing blank") << (ok + line(QStringLiteral("云门 "))).toUtf8() << ":3: column 穴名";
        QTest::newRow("carriage return")
            << (header + line(QStringLiteral("中府")).replace(u'\n', QStringLiteral("\r\n"))).toUtf8()
            << ":2: column 港澳 holds a control character";
        QTest::newRow("wrong header") << line(QStringLiteral("中府")).toUtf8() << ":1: the header must be";
        QTest::newRow("no header") << QByteArray("# only a comment\n") << "no header line";
        QTest::newRow("not UTF-8") << (header.toUtf8() + "\xd6\xd0\xb8\xae\tx\n") << "not valid UTF-8";
        QTest::newRow("outside GBK")
            << (ok + QStringLiteral("地仓\tx\tx\t口眼㖞斜\tx\tx\tx\tx\tx\tx\tx\n")).toUtf8()
            << ":3: column 主治 holds “㖞” (U+359e), which GBK cannot encode";
        QTest::newRow("no final line end")
            << (ok + line(QStringLiteral("云门"))).toUtf8().chopped(1) << "no line end";
    }
    void rejectsMalformedSources()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, says);
        const QString source = write(QStringLiteral("bad.tsv"), text);
        try {
            tools::readAcupointSources({source});
            QFAIL("accepted");
        } catch (const tools::SourceError& e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.contains(says), qPrintable(message));
            QVERIFY2(message.startsWith(source), qPrintable(message));
        }
    }

    void duplicateAcrossFilesIsCaught()
    {
        const QString a = write(QStringLiteral("a.tsv"), (header + line(QStringLiteral("合谷"))).toUtf8());
        const QString b =
            write(QStringLiteral("b.tsv"),
                  (header + QStringLiteral("# 注释\n") + line(QStringLiteral("合谷"))).toUtf8());
        QVERIFY_THROWS_EXCEPTION(tools::SourceError, tools::readAcupointSources({a, b}));
    }

    // Each point lies on exactly one atlas figure, inside it.
    void placementsAreChecked_data()
    {
        QTest::addColumn<QByteArray>("fig02");
        QTest::addColumn<QByteArray>("fig03");
        QTest::addColumn<QString>("says");
        const QByteArray head = "穴名\t横座标\t纵座标\n";
        QTest::newRow("placed twice") << head + "中府\t10\t10\n云门\t20\t20\n"
                                      << head + "中府\t30\t30\n"
                                      << "fig03.tsv:2: 中府 is already on figure 2";
        QTest::newRow("not a point") << head + "中府\t10\t10\n云门\t20\t20\n无名\t30\t30\n"
                                     << head << "fig02.tsv:4: 无名 is not a point";
        QTest::newRow("not placed") << head + "中府\t10\t10\n" << head << "云门 is placed on no atlas figure";
        QTest::newRow("outside the figure") << head + "中府\t10\t10\n云门\t375\t20\n"
                                            << head << "fig02.tsv:3: the disc of 云门 leaves";
        QTest::newRow("not a number") << head + "中府\t10\t10\n云门\t020\t20\n"
                                      << head << "fig02.tsv:3: coordinates must be plain";
        QTest::newRow("no header") << QByteArray("中府\t10\t10\n") << head << "fig02.tsv:1: the header";
    }
    void placementsAreChecked()
    {
        QFETCH(QByteArray, fig02);
        QFETCH(QByteArray, fig03);
        QFETCH(QString, says);
        auto rows = tools::readAcupointSources(
            {write(QStringLiteral("lu.tsv"),
                   (header + line(QStringLiteral("中府")) + line(QStringLiteral("云门"))).toUtf8())});
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0].fields.size(), qsizetype(records::kColumnNames.size()));
        try {
            tools::placeAcupoints(
                rows, {write(QStringLiteral("fig02.tsv"), fig02), write(QStringLiteral("fig03.tsv"), fig03)});
            QFAIL("accepted");
        } catch (const tools::SourceError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(says), e.what());
        }
    }

    void placementsFillTheFigureColumns()
    {
        auto rows = tools::readAcupointSources(
            {write(QStringLiteral("lu.tsv"), (header + line(QStringLiteral("中府"))).toUtf8())});
        tools::placeAcupoints(
            rows, {write(QStringLiteral("fig12.tsv"), "# 注\n穴名\t横座标\t纵座标\n中府\t134\t98\n")});
        QCOMPARE(rows[0].fields.mid(int(records::Column::Figure)),
                 (QStringList{QStringLiteral("12"), QStringLiteral("134"), QStringLiteral("98")}));
    }

    void toolFailsLoudlyAndLeavesNoTable()
    {
        const QString bad =
            write(QStringLiteral("bad.tsv"), (header + line(QStringLiteral("中府"), 5)).toUtf8());
        const QString out = dir_.filePath(QStringLiteral("out.DB"));
        QProcess tool;
        tool.start(QStringLiteral(MZ_BIN_DIR "/build-acupoint-db"), {out, bad, QStringLiteral("--figures")});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY(
            QString::fromUtf8(tool.readAllStandardError()).contains(bad + QStringLiteral(":2: 5 columns")));
        QVERIFY(!QFile::exists(out));
    }

    // Course texts go to disk as GBK: a character GBK cannot hold stops the build
    // with its file, line and code.
    void courseTextOutsideGbkIsRefused()
    {
        const QString in = write(QStringLiteral("jlzx.txt"), QStringLiteral("第一行\n口眼㖞斜\n").toUtf8());
        const QString out = dir_.filePath(QStringLiteral("jlzx-out.txt"));
        QProcess tool;
        tool.start(QStringLiteral(MZ_BIN_DIR "/encode-gbk"), {in, out});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 1);
        const QString said = QString::fromUtf8(tool.readAllStandardError());
        QVERIFY2(said.contains(in + QStringLiteral(":2: “㖞” (U+359E)")), qPrintable(said));
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestAcupointSources)
#include "tst_acupointsources.moc"
