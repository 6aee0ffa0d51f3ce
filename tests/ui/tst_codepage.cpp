/*
 * Checks the conversion between single bytes and Unicode text in both directions: first that all
 * 256 values survive the round trip, then chosen characters against their code points, and last
 * what happens to characters the page lacks. The functions keep no state between calls here, so
 * the tests can run in any order.
 */
#include "ui/codepage.h"

#include <QtTest>

class TestCodePage : public QObject {
    Q_OBJECT
private slots:
    void everyByteSurvives();
    void characters_data();
    void characters();
    void outsideTheCodePage();
};

void TestCodePage::everyByteSurvives()
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const QString shown = ui::fromBytes(all);
    // One UTF-16 unit per byte, so positions in the text and in the bytes agree.
    QCOMPARE(shown.size(), 256);
    QVERIFY(ui::isEncodable(shown));
    QCOMPARE(ui::toBytes(shown), all);
}

void TestCodePage::characters_data()
{
    // clang-format off
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    QTest::newRow("ascii") << 0x41 << 0x41;
    QTest::newRow("euro") << 0x80 << 0x20AC;
    // Bytes without a character map to the control code of the same value; losing them would break
    // the round trip above.
    QTest::newRow("unassigned 0x81 as its control") << 0x81 << 0x81;
    QTest::newRow("unassigned 0x9E as its control") << 0x9E << 0x9E;
    QTest::newRow("S caron") << 0x8A << 0x0160;
    QTest::newRow("G breve") << 0xD0 << 0x011E;
    QTest::newRow("dotted I") << 0xDD << 0x0130;
    QTest::newRow("S cedilla") << 0xDE << 0x015E;
    QTest::newRow("dotless i") << 0xFD << 0x0131;
    QTest::newRow("s cedilla") << 0xFE << 0x015F;
    QTest::newRow("u umlaut as Latin-1") << 0xFC << 0xFC;
    // clang-format on
}

void TestCodePage::characters()
{
    QFETCH(int, byte);
    QFETCH(int, unicode);
    const std::string bytes(1, static_cast<char>(byte));
    QCOMPARE(ui::fromBytes(bytes), QString(QChar(unicode)));
    QCOMPARE(ui::toBytes(QString(QChar(unicode))), bytes);
}

void TestCodePage::outsideTheCodePage()
{
    // Latin-1 letters that the Turkish page replaced, and text from elsewhere.
    for (char16_t character : {u'\u00D0', u'\u00DD', u'\u00FE', u'\u4E2D', u'\u0416'})
        QVERIFY2(!ui::isEncodable(QChar(character)), qPrintable(QString(QChar(character))));
    // A character without a byte becomes one question mark, so the length stays at three.
    QCOMPARE(ui::toBytes(QStringLiteral("A\u4E2DB")), std::string("A?B"));
}

QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
