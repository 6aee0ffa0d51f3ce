// Send's checks as data and in words, and the port a run opens.

#include "session/checks.h"
#include "session/portchoice.h"

#include <QtTest>

using namespace engine;

// Tests that an engine::Configuration is checked against the ranges the meter can hold, that each
// value out of range turns into one exact English sentence, and that a port choice resolves to a
// name, a device and an entry number. The tests call the session functions directly on values
// built in memory, so no port is opened and no file is read. Data functions supply a configuration
// or port request with the expected result, and the test of the same name runs once for each row.
// No state is shared between tests, so their order does not matter.
class TestChecks : public QObject {
    Q_OBJECT
private slots:
    void everyProblemInWords_data();
    void everyProblemInWords();
    void presetsAndDefaultsPass();
    void typedLnbValuesInWords();
    void portChosen_data();
    void portChosen();
};

// Each row starts from a default Configuration, which passes the checks by itself, and spoils only
// the values it names. The expected texts are therefore the complete list, not a selection.
void TestChecks::everyProblemInWords_data()
{
    QTest::addColumn<Configuration>("config");
    QTest::addColumn<QStringList>("words");

    Configuration frequency;
    frequency.tpTable[1][1].Frequency = 40000;
    QTest::newRow("a frequency of 40000")
        << frequency << QStringList{"SAT1 TP1 frequency 40000 is more than the meter holds (32767)"};

    Configuration symbolRate;
    symbolRate.tpTable[3][2].SymbolRate = -7;
    QTest::newRow("a negative symbol rate")
        << symbolRate << QStringList{"SAT3 TP2 symbol rate -7 is less than the meter holds (0)"};

    Configuration switchFreq;
    switchFreq.lnbs[2].SwitchFreq = 99999;
    QTest::newRow("an LNB switch frequency of 99999")
        << switchFreq << QStringList{"LNB2 switch frequency 99999 is more than the meter holds (65535)"};

    // 0x10000 is 65536, and with 9750 in the low bits the word is 75286. The text shows the whole
    // word, because a stored low LOF also carries the 22 kHz bits.
    Configuration word;
    word.lnbs[4].LowLof = 0x10000 | 9750;
    QTest::newRow("a low-LOF word past 16 bits")
        << word << QStringList{"LNB4 low LOF word 75286 (22 kHz bits included) is more than the meter holds (65535)"};

    // Every one, not only the first: transponders in slot order, then LNBs.
    Configuration many;
    // Four slots are spoiled but five texts come out, because SAT8 TP4 has both values out of
    // range. The assignments are deliberately not in the expected order: SAT8 is set before SAT1
    // and LNB3 before LNB2, so the order must come from the check.
    many.tpTable[8][4] = {40000, "H", 70000};
    many.tpTable[1][2].Frequency = -1;
    many.lnbs[3].HighLof = 70000;
    many.lnbs[2].LowLof = -1;
    QTest::newRow("four at once") << many
                                  << QStringList{"SAT1 TP2 frequency -1 is less than the meter holds (0)",
                                                 "SAT8 TP4 frequency 40000 is more than the meter holds (32767)",
                                                 "SAT8 TP4 symbol rate 70000 is more than the meter holds (65535)",
                                                 "LNB2 low LOF word -1 (22 kHz bits included) is less than the meter "
                                                 "holds (0)",
                                                 "LNB3 high LOF 70000 is more than the meter holds (65535)"};
}

// The comparison with firstValueOutOfRange runs only where a transponder is at fault; rows with
// LNB faults alone leave that list empty, and front() on it would be undefined.
void TestChecks::everyProblemInWords()
{
    QFETCH(Configuration, config);
    QFETCH(QStringList, words);
    const session::CheckResult result = session::checkConfiguration(config);
    QVERIFY(!result.passed());
    QCOMPARE(session::problemTexts(result), words);
    // The first is the one the window's Send names.
    if (!result.transponders.empty())
        QCOMPARE(result.transponders.front(), *firstValueOutOfRange(config.tpTable));
}

// The other side of the limits: the defaults, the presets and the largest values allowed must give
// no problem at all.
void TestChecks::presetsAndDefaultsPass()
{
    Configuration config;
    QVERIFY(session::checkConfiguration(config).passed());
    for (int n = 2; n <= kLnbCount; ++n) {
        // Presets count from 0 and the LNBs filled here from 2, so LNB2 takes preset 0. LNB1 keeps
        // its default.
        const MduPreset &preset = kMduPresets[static_cast<std::size_t>(n - 2)];
        config.lnbs[n] = {std::string(preset.label), preset.lowLof, preset.switchFreq, preset.highLof};
    }
    config.lnbs[2].LowLof = LnbWord::encode(16383, Tone22k::Auto);  // the largest word with a tone bit
    // Both values sit exactly on their limits; 32768 or 65536 would be refused.
    config.tpTable[2][2] = {32767, "H", 65535};
    QVERIFY(session::checkConfiguration(config).passed());
    QVERIFY(session::problemTexts(session::checkConfiguration(config)).isEmpty());
}

// Each value must be out of range, since the result is dereferenced unchecked. 20000 would fit a
// 16-bit word, but the low LOF has only 14 bits beside its tone mode, hence the limit of 16383.
void TestChecks::typedLnbValuesInWords()
{
    // A low LOF as typed in an LNB panel, before its 22 kHz mode joins it,
    // is named as a low LOF, not as a word.
    using Field = LnbValueOutOfRange::Field;
    QCOMPARE(session::problemText(*lnbValueOutOfRange(2, Field::LowLof, 20000)),
             QStringLiteral("LNB2 low LOF 20000 is more than the meter holds (16383)"));
    QCOMPARE(session::problemText(*lnbValueOutOfRange(3, Field::LowLof, -1)),
             QStringLiteral("LNB3 low LOF -1 is less than the meter holds (0)"));
    QCOMPARE(session::problemText(*lnbValueOutOfRange(4, Field::HighLof, -2)),
             QStringLiteral("LNB4 high LOF -2 is less than the meter holds (0)"));
    QCOMPARE(session::problemText(*lnbValueOutOfRange(4, Field::SwitchFreq, -3)),
             QStringLiteral("LNB4 switch frequency -3 is less than the meter holds (0)"));
}

// The index in config.dat counts from 0 and the entry in a PortChoice from 1, so index 1 is COM2
// with entry 2. Entry 0 marks a port that is not in the list and is used as the device itself.
void TestChecks::portChosen_data()
{
    QTest::addColumn<int>("portIndex");  // COMPORT/PORT of config.dat
    QTest::addColumn<QString>("given");  // "-" for no --port
    QTest::addColumn<session::PortChoice>("chosen");

    const QString com3 = QString::fromStdString(settings::defaultDevicePath(3));
    const QString com8 = QString::fromStdString(settings::defaultDevicePath(8));
    QTest::newRow("config.dat's entry, bound") << 1 << "-" << session::PortChoice{"COM2", "/dev/ttyUSB7", 2};
    QTest::newRow("config.dat's entry, its default") << 2 << "-" << session::PortChoice{"COM3", com3, 3};
    // An index outside the list, below or above, falls back to COM8 rather than to the nearest
    // entry.
    QTest::newRow("no entry chosen: COM8") << -1 << "-" << session::PortChoice{"COM8", com8, 8};
    QTest::newRow("an entry past the list: COM8") << 99 << "-" << session::PortChoice{"COM8", com8, 8};
    QTest::newRow("an entry named") << 0 << "COM2" << session::PortChoice{"COM2", "/dev/ttyUSB7", 2};
    QTest::newRow("an entry in lower case") << 0 << "com3" << session::PortChoice{"COM3", com3, 3};
    // A COM name beyond the list is taken as a device, and so is the full Windows path of COM2,
    // although COM2 itself is an entry.
    QTest::newRow("COM12 is a device") << 0 << "COM12" << session::PortChoice{"COM12", "COM12", 0};
    QTest::newRow("a Windows device path")
        << 0 << "\\\\.\\COM2" << session::PortChoice{"\\\\.\\COM2", "\\\\.\\COM2", 0};
    QTest::newRow("a device path") << 0 << "/dev/ttyUSB0" << session::PortChoice{"/dev/ttyUSB0", "/dev/ttyUSB0", 0};
    // The blanks around the name are dropped, but no /dev/ is put before it.
    QTest::newRow("a name in /dev, typed with blanks")
        << 0 << "  ttyUSB0 " << session::PortChoice{"ttyUSB0", "ttyUSB0", 0};
    QTest::newRow("a stable name") << 0 << "/dev/serial/by-id/usb-FTDI_X-if00-port0"
                                   << session::PortChoice{"/dev/serial/by-id/usb-FTDI_X-if00-port0",
                                                          "/dev/serial/by-id/usb-FTDI_X-if00-port0", 0};
}

void TestChecks::portChosen()
{
    QFETCH(int, portIndex);
    QFETCH(QString, given);
    QFETCH(session::PortChoice, chosen);
    settings::LoadedSettings configDat;
    configDat.portIndex = portIndex;
    // Every entry gets its default path first and COM2 is then bound elsewhere, so the rows can
    // tell a bound entry from an unbound one.
    for (int n = 1; n <= settings::kPortCount; ++n)
        configDat.portMap[n] = settings::defaultDevicePath(n);
    configDat.portMap[2] = "/dev/ttyUSB7";
    const std::optional<QString> port = given == QLatin1String("-") ? std::nullopt : std::optional<QString>(given);
    const session::PortChoice got = session::choosePort(port, configDat);
    QCOMPARE(got.port, chosen.port);
    QCOMPARE(got.device, chosen.device);
    QCOMPARE(got.entry, chosen.entry);
}

QTEST_GUILESS_MAIN(TestChecks)
#include "tst_checks.moc"
