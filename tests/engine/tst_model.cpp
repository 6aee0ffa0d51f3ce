#include "engine/model.h"

#include <QtTest>

using namespace engine;

Q_DECLARE_METATYPE(engine::Tone22k)

class TestModel : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void lnbWordEncode_data();
    void lnbWordEncode();
    void lnbWordDecode_data();
    void lnbWordDecode();
    void presetLookup_data();
    void presetLookup();
    void polarisation_data();
    void polarisation();
};

void TestModel::defaults()
{
    const Configuration config;
    for (int s = 1; s <= kSatelliteCount; ++s) {
        QCOMPARE(config.satNames[s], std::string("TURKSAT"));
        for (int t = 1; t <= kTransponderCount; ++t) {
            QCOMPARE(config.tpTable[s][t].Frequency, 11919);
            QCOMPARE(config.tpTable[s][t].Polarisation, std::string("V"));
            QCOMPARE(config.tpTable[s][t].SymbolRate, 24444);
        }
    }
    for (int n = 1; n <= kLnbCount; ++n) {
        QCOMPARE(config.lnbs[n].Name, std::string("UNIVERS"));
        QCOMPARE(config.lnbs[n].LowLof, 9750);
        QCOMPARE(config.lnbs[n].SwitchFreq, 11700);
        QCOMPARE(config.lnbs[n].HighLof, 10600);
    }
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, config.satNames[0]);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, config.lnbs[5]);
}

void TestModel::lnbWordEncode_data()
{
    QTest::addColumn<int>("lof");
    QTest::addColumn<Tone22k>("mode");
    QTest::addColumn<int>("word");
    QTest::newRow("off keeps 9750") << 9750 << Tone22k::Off << 9750;
    QTest::newRow("on") << 9750 << Tone22k::On << (9750 | 0x4000);
    QTest::newRow("auto") << 9750 << Tone22k::Auto << (9750 | 0x8000);
    QTest::newRow("off above 16383 keeps low 14 bits") << 20000 << Tone22k::Off << (20000 & 0x3FFF);
    QTest::newRow("on does not mask first") << 20000 << Tone22k::On << (20000 | 0x4000);
    QTest::newRow("auto does not mask first") << 0x1C000 << Tone22k::Auto << 0x1C000;
}

void TestModel::lnbWordEncode()
{
    QFETCH(int, lof);
    QFETCH(Tone22k, mode);
    QFETCH(int, word);
    QCOMPARE(LnbWord::encode(lof, mode), word);
}

void TestModel::lnbWordDecode_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("lof");
    QTest::addColumn<Tone22k>("mode");
    QTest::newRow("plain") << 9750 << 9750 << Tone22k::Off;
    QTest::newRow("bit 14") << (9750 | 0x4000) << 9750 << Tone22k::On;
    QTest::newRow("bit 15") << (9750 | 0x8000) << 9750 << Tone22k::Auto;
    QTest::newRow("both bits read as on") << (0xC000 | 9750) << 9750 << Tone22k::On;
    QTest::newRow("negative word") << -1 << 0x3FFF << Tone22k::On;
}

void TestModel::lnbWordDecode()
{
    QFETCH(int, word);
    QFETCH(int, lof);
    QFETCH(Tone22k, mode);
    QCOMPARE(LnbWord::lof(word), lof);
    QCOMPARE(LnbWord::mode(word), mode);
}

void TestModel::presetLookup_data()
{
    QTest::addColumn<int>("lowLof");
    QTest::addColumn<int>("switchFreq");
    QTest::addColumn<int>("highLof");
    QTest::addColumn<int>("preset");  // index into kMduPresets, -1 for none
    QTest::newRow("MDU5") << 12977 << 54321 << 12647 << 0;
    QTest::newRow("MDU2") << 9550 << 54321 << 9925 << 1;
    QTest::newRow("MDU3") << 12930 << 54321 << 9830 << 2;
    QTest::newRow("MDU4") << 12650 << 54321 << 13035 << 3;
    QTest::newRow("two of three match") << 9550 << 11700 << 9925 << -1;
    QTest::newRow("high lof differs") << 12650 << 54321 << 13036 << -1;
    QTest::newRow("22 kHz on bit") << (12977 | 0x4000) << 54321 << 12647 << -1;
    QTest::newRow("22 kHz auto bit") << (9550 | 0x8000) << 54321 << 9925 << -1;
    QTest::newRow("universal") << 9750 << 11700 << 10600 << -1;
}

void TestModel::presetLookup()
{
    QFETCH(int, lowLof);
    QFETCH(int, switchFreq);
    QFETCH(int, highLof);
    QFETCH(int, preset);
    const std::optional<int> found = findMduPreset(lowLof, switchFreq, highLof);
    QCOMPARE(found.value_or(-1), preset);
    if (found) {
        const MduPreset &values = kMduPresets[static_cast<std::size_t>(*found)];
        QCOMPARE(values.lowLof, lowLof);
        QCOMPARE(values.switchFreq, switchFreq);
        QCOMPARE(values.highLof, highLof);
    }
}

void TestModel::polarisation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("horizontal");
    QTest::newRow("H") << "H" << true;
    QTest::newRow("h") << "h" << false;
    QTest::newRow("V") << "V" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("space") << " " << false;
    QTest::newRow("H with space") << "H " << false;
}

void TestModel::polarisation()
{
    QFETCH(QString, text);
    QFETCH(bool, horizontal);
    Transponder tp;
    tp.Polarisation = text.toStdString();
    QCOMPARE(tp.isHorizontal(), horizontal);
}

QTEST_APPLESS_MAIN(TestModel)
#include "tst_model.moc"
