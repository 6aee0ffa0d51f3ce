#include "engine/image.h"

#include <QtTest>

using namespace engine;

namespace {

QByteArray hex(const std::uint8_t *bytes, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(size)).toHex(' ').toUpper();
}

QByteArray frameOf(const Configuration &config, int slot)
{
    const Slot bytes = buildSlot(slot, config.tpTable, SatNameBlock(config.satNames), buildLnbOutBlock(config.lnbs));
    const Frame frame = UploadFrame(slot, bytes);
    return hex(frame.data(), frame.size());
}

}  // namespace

class TestImage : public QObject {
    Q_OBJECT
private slots:
    void workedExample_data();
    void workedExample();
    void transponderPacking_data();
    void transponderPacking();
    void satNameBlockIsFixedWidth_data();
    void satNameBlockIsFixedWidth();
    void lnbNameBlockIsFixedWidth();
    void lnbOutBlock();
    void acknowledgement_data();
    void acknowledgement();
    void imageRoundTrip();
};

void TestImage::workedExample_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("0") << 0 << QByteArray("FA 10 00 2E 8F 5F 7C 92");
    QTest::newRow("1") << 1 << QByteArray("FA 10 04 2E 8F 5F 7C 96");
    QTest::newRow("32") << 32 << QByteArray("FA 10 80 54 55 52 4B 88");
    QTest::newRow("33") << 33 << QByteArray("FA 10 84 53 41 54 20 F2");
    QTest::newRow("54") << 54 << QByteArray("FA 10 D8 26 16 2D B4 61");
    QTest::newRow("58") << 58 << QByteArray("FA 10 E8 29 68 55 4E A2");
    QTest::newRow("63") << 63 << QByteArray("FA 10 FC 45 52 53 20 88");
}

void TestImage::workedExample()
{
    QFETCH(int, slot);
    QFETCH(QByteArray, frame);
    QCOMPARE(frameOf(Configuration{}, slot), frame);
}

void TestImage::transponderPacking_data()
{
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QString>("polarisation");
    QTest::addColumn<int>("symbolRate");
    QTest::addColumn<QByteArray>("slotBytes");
    QTest::newRow("horizontal sets bit 7") << 11919 << "H" << 24444 << QByteArray("AE 8F 5F 7C");
    QTest::newRow("lower-case h is vertical") << 11919 << "h" << 24444 << QByteArray("2E 8F 5F 7C");
    QTest::newRow("largest 15-bit frequency") << 32767 << "V" << 0 << QByteArray("7F FF 00 00");
    QTest::newRow("frequency bit 15 dropped") << 32768 << "V" << 1 << QByteArray("00 00 00 01");
    QTest::newRow("bit 15 dropped, H kept") << 0xFFFF << "H" << 0 << QByteArray("FF FF 00 00");
    QTest::newRow("symbol rate 65535") << 0 << "V" << 65535 << QByteArray("00 00 FF FF");
    QTest::newRow("symbol rate modulo 65536") << 0 << "V" << 65536 + 0x1234 << QByteArray("00 00 12 34");
    QTest::newRow("negative values keep their low bits") << -1 << "V" << -2 << QByteArray("7F FF FF FE");
}

void TestImage::transponderPacking()
{
    QFETCH(int, frequency);
    QFETCH(QString, polarisation);
    QFETCH(int, symbolRate);
    QFETCH(QByteArray, slotBytes);
    Configuration config;
    // Satellite 2, transponder 3 travels in slot 6.
    config.tpTable[2][3] = Transponder{frequency, polarisation.toStdString(), symbolRate};
    const Slot bytes = buildSlot(6, config.tpTable, SatNameBlock(config.satNames), buildLnbOutBlock(config.lnbs));
    QCOMPARE(hex(bytes.data(), bytes.size()), slotBytes);
    QCOMPARE(frameOf(config, 5), QByteArray("FA 10 14 2E 8F 5F 7C 86"));
}

void TestImage::satNameBlockIsFixedWidth_data()
{
    QTest::addColumn<QByteArray>("name1");
    QTest::addColumn<QByteArray>("field1");
    QTest::newRow("short name padded") << QByteArray("TURKSAT") << QByteArray("TURKSAT    ");
    QTest::newRow("empty name is eleven spaces") << QByteArray() << QByteArray(11, ' ');
    QTest::newRow("exactly eleven") << QByteArray("HOT BIRD 13") << QByteArray("HOT BIRD 13");
    QTest::newRow("twelve characters cut") << QByteArray("ASTRA 19.2EX") << QByteArray("ASTRA 19.2E");
    QTest::newRow("high bytes kept") << QByteArray("T\xDCRKSAT\xFE") << QByteArray("T\xDCRKSAT\xFE   ");
}

void TestImage::satNameBlockIsFixedWidth()
{
    QFETCH(QByteArray, name1);
    QFETCH(QByteArray, field1);
    Configuration config;
    config.satNames[1] = name1.toStdString();
    config.satNames[8] = "EUTELSAT 7A";
    const std::string block = SatNameBlock(config.satNames);
    QCOMPARE(block.size(), std::size_t(88));
    QCOMPARE(QByteArray::fromStdString(block.substr(0, 11)), field1);
    // A long first name must not move any later name.
    QCOMPARE(block.substr(11, 11), std::string("TURKSAT    "));
    QCOMPARE(block.substr(77, 11), std::string("EUTELSAT 7A"));
    QCOMPARE(config.satNames[1], name1.toStdString());  // the model keeps the whole name
}

void TestImage::lnbNameBlockIsFixedWidth()
{
    LnbSettings lnbs;
    lnbs[1].Name = "IGNORED";
    lnbs[2].Name = "";
    lnbs[3].Name = "UNIVERSAL";
    lnbs[4].Name = "MDU5";
    QCOMPARE(LnbNameBlock(lnbs), std::string("       UNIVERSMDU5    "));
    QCOMPARE(LnbNameBlock(LnbSettings{}), std::string("UNIVERSUNIVERSUNIVERS "));
}

void TestImage::lnbOutBlock()
{
    LnbSettings lnbs;
    lnbs[2] = LnbSetting{"AB", 9750 | 0x8000, 11700, 10600};
    lnbs[3] = LnbSetting{"CD", 12977, 54321, 12647};
    lnbs[4] = LnbSetting{"EF", 5150, 0, 0x12345};
    const LnbOutBlock block = buildLnbOutBlock(lnbs);
    const LnbOutBlock expected{9750 | 0x8000, 11700, 10600, 12977, 54321, 12647, 5150, 0, 0x12345,
                               'A' * 256 + 'B', ' ' * 256 + ' ', ' ' * 256 + ' ', ' ' * 256 + 'C',
                               'D' * 256 + ' ', ' ' * 256 + ' ', ' ' * 256 + ' ', 'E' * 256 + 'F',
                               ' ' * 256 + ' ', ' ' * 256 + ' ', ' ' * 256 + ' '};
    QCOMPARE(block, expected);
    // Only the low 16 bits travel: slot 58 carries LNB 4's HighLof and the first name word.
    const Slot slot = buildSlot(58, TpTable{}, std::string(88, ' '), block);
    QCOMPARE(hex(slot.data(), slot.size()), QByteArray("23 45 41 42"));
}

void TestImage::acknowledgement_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << QByteArray("FA 11 00 00 00 00 00 11") << true;
    QTest::newRow("payload ignored") << QByteArray("FA 11 12 34 56 78 9A 83") << true;
    QTest::newRow("bad checksum") << QByteArray("FA 11 12 34 56 78 9A 84") << false;
    QTest::newRow("checksum over payload") << QByteArray("FA 11 01 00 00 00 00 11") << false;
    QTest::newRow("echo of an upload frame") << QByteArray("FA 10 00 2E 8F 5F 7C 92") << false;
    QTest::newRow("wrong lead") << QByteArray("FB 11 00 00 00 00 00 11") << false;
}

void TestImage::acknowledgement()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, valid);
    const QByteArray bytes = QByteArray::fromHex(frame);
    QCOMPARE(isAcknowledgement(reinterpret_cast<const std::uint8_t *>(bytes.constData())), valid);
    const Frame ack = AckFrame({0x12, 0x34, 0x56, 0x78, 0x9A});
    QVERIFY(isAcknowledgement(ack.data()));
    QVERIFY(!isUploadFrame(ack.data()));
}

void TestImage::imageRoundTrip()
{
    Configuration config;
    config.satNames[3] = "ASTRA 19.2E EXTRA";
    config.satNames[5] = "";
    config.tpTable[8][4] = Transponder{12345, "H", 27500};
    config.tpTable[1][2] = Transponder{40000, "H", 70000};
    config.lnbs[2] = LnbSetting{"MDU5", 12977, 54321, 12647};
    config.lnbs[4] = LnbSetting{"KU LONG NAME", 5150 | 0x4000, 11700, 10600};

    const DeviceImage image = buildDeviceImage(config);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const QByteArray expected = frameOf(config, slot).mid(9, 11);  // the four slot bytes
        QCOMPARE(hex(image.data() + slot * 4, 4), expected);
    }

    const DecodedImage decoded = decodeDeviceImage(image);
    QCOMPARE(decoded.satNames[3], std::string("ASTRA 19.2E"));
    QCOMPARE(decoded.satNames[4], std::string("TURKSAT    "));
    QCOMPARE(decoded.satNames[5], std::string(11, ' '));
    QCOMPARE(decoded.transponders[8][4], (DecodedTransponder{12345, true, 27500}));
    QCOMPARE(decoded.transponders[1][2], (DecodedTransponder{40000 & 0x7FFF, true, 70000 & 0xFFFF}));
    QCOMPARE(decoded.transponders[1][1], (DecodedTransponder{11919, false, 24444}));
    QCOMPARE(decoded.lnbs[0], (DecodedLnb{12977, 54321, 12647, "MDU5   "}));
    QCOMPARE(decoded.lnbs[1], (DecodedLnb{9750, 11700, 10600, "UNIVERS"}));
    QCOMPARE(decoded.lnbs[2], (DecodedLnb{5150 | 0x4000, 11700, 10600, "KU LONG"}));
}

QTEST_APPLESS_MAIN(TestImage)
#include "tst_image.moc"
