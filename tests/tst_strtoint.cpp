#include "platform/error.h"
#include "platform/strtoint.h"

#include <QTest>

class TestStrToInt : public QObject {
    Q_OBJECT
private slots:
    void converts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "7" << 7;
        QTest::newRow("leading zero") << "07" << 7;
        QTest::newRow("leading blanks") << "   134" << 134;
        QTest::newRow("plus") << "+12" << 12;
        QTest::newRow("minus") << "-5" << -5;
        QTest::newRow("blanks then sign") << "  -0" << 0;
        QTest::newRow("max") << "2147483647" << 2147483647;
        QTest::newRow("min") << "-2147483648" << int(-2147483647 - 1);
    }
    void converts()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(platform::strToInt(text), value);
    }

    void rejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("sign only") << "-";
        QTest::newRow("trailing blank") << "12 ";
        QTest::newRow("blank after sign") << "- 1";
        QTest::newRow("two signs") << "+-1";
        QTest::newRow("letter") << "12a";
        QTest::newRow("decimal point") << "1.5";
        QTest::newRow("hex dollar") << "$1F";
        QTest::newRow("hex 0x") << "0x1F";
        QTest::newRow("full-width digits") << "１２";
        QTest::newRow("tab before") << "\t5";
        QTest::newRow("overflow") << "2147483648";
        QTest::newRow("underflow") << "-2147483649";
        QTest::newRow("far too long") << "99999999999999999999999";
    }
    void rejects()
    {
        QFETCH(QString, text);
        try {
            platform::strToInt(text);
            QFAIL("no conversion error");
        } catch (const platform::ConversionError& e) {
            QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
        }
    }
};

QTEST_GUILESS_MAIN(TestStrToInt)
#include "tst_strtoint.moc"
