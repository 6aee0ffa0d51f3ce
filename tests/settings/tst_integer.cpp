#include "settings/integer.h"

#include <QtTest>

#include <limits>

using namespace settings;

class TestInteger : public QObject {
    Q_OBJECT
private slots:
    void parseInteger_data();
    void parseInteger();
};

void TestInteger::parseInteger_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    const int min = std::numeric_limits<std::int32_t>::min();
    const int max = std::numeric_limits<std::int32_t>::max();

    QTest::newRow("zero") << QByteArray("0") << true << 0;
    QTest::newRow("decimal") << QByteArray("11919") << true << 11919;
    QTest::newRow("leading spaces") << QByteArray("   42") << true << 42;
    QTest::newRow("plus") << QByteArray("+7") << true << 7;
    QTest::newRow("minus") << QByteArray("-7") << true << -7;
    QTest::newRow("spaces before sign") << QByteArray("  -7") << true << -7;
    QTest::newRow("largest") << QByteArray("2147483647") << true << max;
    QTest::newRow("smallest") << QByteArray("-2147483648") << true << min;
    QTest::newRow("leading zeros") << QByteArray("0000000000000012") << true << 12;
    QTest::newRow("0x") << QByteArray("0x2E8F") << true << 11919;
    QTest::newRow("0X lower digits") << QByteArray("0X2e8f") << true << 11919;
    QTest::newRow("dollar") << QByteArray("$2E8F") << true << 11919;
    QTest::newRow("x") << QByteArray("x2E8F") << true << 11919;
    QTest::newRow("X") << QByteArray("X2E8F") << true << 11919;
    QTest::newRow("hex is a bit pattern") << QByteArray("$FFFFFFFF") << true << -1;
    QTest::newRow("sign negates the pattern") << QByteArray("-$FFFFFFFF") << true << 1;
    QTest::newRow("hex top bit") << QByteArray("$80000000") << true << min;
    QTest::newRow("minus hex top bit") << QByteArray("-$80000000") << true << min;
    QTest::newRow("hex leading zeros") << QByteArray("0x0000000000FF") << true << 255;
    QTest::newRow("signed hex with spaces") << QByteArray(" -0x10") << true << -16;

    QTest::newRow("empty") << QByteArray("") << false << 0;
    QTest::newRow("spaces only") << QByteArray("   ") << false << 0;
    QTest::newRow("tab is not a space") << QByteArray("\t42") << false << 0;
    QTest::newRow("sign only") << QByteArray("-") << false << 0;
    QTest::newRow("prefix only 0x") << QByteArray("0x") << false << 0;
    QTest::newRow("prefix only $") << QByteArray("$") << false << 0;
    QTest::newRow("sign and prefix only") << QByteArray("-x") << false << 0;
    QTest::newRow("trailing space") << QByteArray("12 ") << false << 0;
    QTest::newRow("blank inside") << QByteArray("1 2") << false << 0;
    QTest::newRow("letter after") << QByteArray("12a") << false << 0;
    QTest::newRow("letters") << QByteArray("abc") << false << 0;
    QTest::newRow("two signs") << QByteArray("+-1") << false << 0;
    QTest::newRow("space after sign") << QByteArray("- 1") << false << 0;
    QTest::newRow("sign after prefix") << QByteArray("$-1") << false << 0;
    QTest::newRow("decimal overflow") << QByteArray("2147483648") << false << 0;
    QTest::newRow("negative overflow") << QByteArray("-2147483649") << false << 0;
    QTest::newRow("hex overflow") << QByteArray("$100000000") << false << 0;
    QTest::newRow("zero before 0x") << QByteArray("00x10") << false << 0;
    QTest::newRow("not a hex digit") << QByteArray("0x1G") << false << 0;
    QTest::newRow("exponent") << QByteArray("1e3") << false << 0;
    QTest::newRow("nul after digits") << QByteArray::fromRawData("12\0", 3) << false << 0;
}

void TestInteger::parseInteger()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, value);

    const std::optional<std::int32_t> parsed = settings::parseInteger(text.toStdString());
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

QTEST_APPLESS_MAIN(TestInteger)
#include "tst_integer.moc"
