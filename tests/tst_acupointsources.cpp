#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTest>

// The acupoint table is built from text sources; a malformed source must stop
// the build with a message that names the file and line.
class TestAcupointSources : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    const QString header = QStringLiteral("穴名\t归经\t定位\t主治\t操作\t特定穴\t附注\t拼音\t代码\t图序\t横座标\t纵座标\n");

    static QString line(const QString& name, int columns = 12)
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
        QTest::newRow("too few columns") << (ok + line(QStringLiteral("云门"), 11)).toUtf8() << ":3: 11 columns";
        QTest::newRow("too many columns") << (ok + line(QStringLiteral("云门"), 13)).toUtf8() << ":3: 13 columns";
        QTest::newRow("duplicate name") << (ok + line(QStringLiteral("中府"))).toUtf8() << ":3: duplicate name 中府";
        QTest::newRow("empty name") << (ok + line(QString())).toUtf8() << ":3: empty point name";
        QTest::newRow("trailing blank") << (ok + line(QStringLiteral("云门 "))).toUtf8() << ":3: column 穴名";
        QTest::newRow("carriage return") << (header + line(QStringLiteral("中府")).replace(u'\n', QStringLiteral("\r\n"))).toUtf8()
                                         << ":2: column 纵座标 holds a control character";
        QTest::newRow("wrong header") << line(QStringLiteral("中府")).toUtf8() << ":1: the header must be";
        QTest::newRow("no header") << QByteArray("# only a comment\n") << "no header line";
        QTest::newRow("not UTF-8") << (header.toUtf8() + "\xd6\xd0\xb8\xae\tx\n") << "not valid UTF-8";
        QTest::newRow("no final line end") << (ok + line(QStringLiteral("云门"))).toUtf8().chopped(1) << "no line end";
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
        const QString b = write(QStringLiteral("b.tsv"), (header + QStringLiteral("# 注释\n") + line(QStringLiteral("合谷"))).toUtf8());
        QVERIFY_THROWS_EXCEPTION(tools::SourceError, tools::readAcupointSources({a, b}));
    }

    void toolFailsLoudlyAndLeavesNoTable()
    {
        const QString bad = write(QStringLiteral("bad.tsv"), (header + line(QStringLiteral("中府"), 5)).toUtf8());
        const QString out = dir_.filePath(QStringLiteral("out.DB"));
        QProcess tool;
        tool.start(QStringLiteral(MZ_BIN_DIR "/build-acupoint-db"), {out, bad});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains(bad + QStringLiteral(":2: 5 columns")));
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestAcupointSources)
#include "tst_acupointsources.moc"
