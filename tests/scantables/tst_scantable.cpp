// The transponder tables: the folder listed from the file names, every one
// of the package's files read, figures read off them by hand, the name each
// satellite gets in the meter, the four transponders chosen for it, the
// filter of the list, and damaged, unreadable and foreign files.

#include "engine/image.h"
#include "scantables/choice.h"
#include "scantables/scantable.h"
#include "tests/scantables/realtables.h"
#include "tests/settings/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <string_view>

using scantables::Polarisation;
using scantables::Satellite;
using scantables::Table;
using scantables::Transponder;

Q_DECLARE_METATYPE(std::vector<scantables::Transponder>)

namespace {

std::string_view viewOf(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::filesystem::path realFile(const char *name)
{
    return toPath(QDir(realtables::folder()).filePath(QString::fromLatin1(name)));
}

// "10970 H 30000", one a transponder, so that a failure shows them.
QStringList shown(const std::vector<engine::Transponder> &transponders)
{
    QStringList lines;
    for (const engine::Transponder &tp : transponders)
        lines << QStringLiteral("%1 %2 %3").arg(tp.Frequency).arg(fromUtf8(tp.Polarisation)).arg(tp.SymbolRate);
    return lines;
}

QStringList picksOf(const std::vector<Transponder> &transponders)
{
    std::vector<engine::Transponder> picked;
    for (const std::size_t index : scantables::pickFour(transponders))
        picked.push_back(scantables::toMeter(transponders.at(index)));
    return shown(picked);
}

QStringList problemsOf(const Table &table)
{
    QStringList problems;
    for (const std::string &problem : table.problems)
        problems << fromUtf8(problem);
    return problems;
}

// How many blocks a table file opens, counted without the reader.
int blocksIn(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int blocks = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.trimmed().startsWith('['))
            ++blocks;
    }
    return blocks;
}

Transponder transponder(std::int64_t frequencyKHz, Polarisation polarisation, std::int64_t symbolRate)
{
    return {frequencyKHz, polarisation, symbolRate, "DVBS", 0};
}

}  // namespace

class TestScanTable : public QObject {
    Q_OBJECT
private slots:
    void fileNames_data();
    void fileNames();
    void listsEveryRealTableEastToWest();
    void listingPassesOverOtherFiles();
    void folderBesideTheProgramComesFirst();
    void readsEveryRealTable();
    void figuresReadByHand_data();
    void figuresReadByHand();
    void meterNames_data();
    void meterNames();
    void meterNamesKeepNumbersWhole();
    void fourFromRealTables_data();
    void fourFromRealTables();
    void fourRules_data();
    void fourRules();
    void tieGoesToTheEarlierInTheFile();
    void filterOnRealTables_data();
    void filterOnRealTables();
    void filterWords_data();
    void filterWords();
    void damagedTables_data();
    void damagedTables();
    void junkGivesOnlyWholeTransponders();
    void problemsAreCounted();
    void unreadableFiles();
    void largeFileIsReadUpToTheLimit_data();
    void largeFileIsReadUpToTheLimit();
};

void TestScanTable::fileNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("satellite");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("asWritten");
    QTest::addColumn<QString>("shortPosition");

    QTest::newRow("east, one decimal") << "Turksat-42.0E" << true << "Turksat" << 4200 << "42.0E" << "42E";
    QTest::newRow("decimal kept") << "Astra-19.2E" << true << "Astra" << 1920 << "19.2E" << "19.2E";
    QTest::newRow("hyphens in the name") << "Eutelsat-7-West-A-7.3W" << true << "Eutelsat-7-West-A" << -730
                                         << "7.3W" << "7.3W";
    QTest::newRow("no decimals") << "EutelsatW2-16E" << true << "EutelsatW2" << 1600 << "16E" << "16E";
    QTest::newRow("underscore before the position") << "Eutelsat5_5.0W" << true << "Eutelsat5" << -500 << "5.0W"
                                                    << "5W";
    QTest::newRow("under one degree") << "Thor-5-0.8W" << true << "Thor-5" << -80 << "0.8W" << "0.8W";
    QTest::newRow("C-band marker") << "AMC10_C-135.0W" << true << "AMC10_C" << -13500 << "135.0W" << "135W";
    QTest::newRow("plus in the name") << "Echostar-10+11-110.0W" << true << "Echostar-10+11" << -11000 << "110.0W"
                                      << "110W";
    QTest::newRow("180 east") << "Intelsat-18-180.0E" << true << "Intelsat-18" << 18000 << "180.0E" << "180E";
    QTest::newRow("two decimals") << "Test-19.25E" << true << "Test" << 1925 << "19.25E" << "19.25E";
    QTest::newRow("small letter") << "Test-7.0w" << true << "Test" << -700 << "7.0W" << "7W";
    QTest::newRow("a licence text") << "COPYING" << false << "" << 0 << "" << "";
    QTest::newRow("a hidden file") << ".Turksat-42.0E" << false << "" << 0 << "" << "";
    QTest::newRow("beyond 180 degrees") << "Test-180.5E" << false << "" << 0 << "" << "";
    QTest::newRow("three decimals") << "Test-19.255E" << false << "" << 0 << "" << "";
    QTest::newRow("no name") << "-42.0E" << false << "" << 0 << "" << "";
    QTest::newRow("no separator") << "Turksat42.0E" << false << "" << 0 << "" << "";
    QTest::newRow("point without decimals") << "Test-42.E" << false << "" << 0 << "" << "";
    QTest::newRow("no degrees") << "Test-.5E" << false << "" << 0 << "" << "";
    QTest::newRow("another letter") << "Test-42.0N" << false << "" << 0 << "" << "";
    QTest::newRow("a backup copy") << "Turksat-42.0E~" << false << "" << 0 << "" << "";
}

void TestScanTable::fileNames()
{
    QFETCH(QString, fileName);
    QFETCH(bool, satellite);
    const std::optional<Satellite> found = scantables::satelliteFromFileName(fileName.toStdString());
    QCOMPARE(found.has_value(), satellite);
    if (!found)
        return;
    QFETCH(QString, name);
    QFETCH(int, position);
    QFETCH(QString, asWritten);
    QFETCH(QString, shortPosition);
    QCOMPARE(fromUtf8(found->fileName), fileName);
    QCOMPARE(fromUtf8(found->name), name);
    QCOMPARE(found->position, position);
    QCOMPARE(fromUtf8(found->positionAsWritten), asWritten);
    QCOMPARE(fromUtf8(found->shortPosition()), shortPosition);
}

void TestScanTable::listsEveryRealTableEastToWest()
{
    REQUIRE_REAL_TABLES();
    const std::vector<Satellite> satellites = scantables::listSatellites(toPath(realtables::folder()));
    QCOMPARE(satellites.size(), std::size_t(328));

    QStringList listed;
    for (const Satellite &satellite : satellites)
        listed << fromUtf8(satellite.fileName);
    QStringList inFolder = QDir(realtables::folder()).entryList(QDir::Files);
    std::sort(listed.begin(), listed.end());
    std::sort(inFolder.begin(), inFolder.end());
    QCOMPARE(listed, inFolder);

    for (std::size_t index = 1; index < satellites.size(); ++index)
        QVERIFY2(satellites[index - 1].position >= satellites[index].position,
                 qPrintable(fromUtf8(satellites[index - 1].fileName) + " before "
                            + fromUtf8(satellites[index].fileName)));
    QCOMPARE(fromUtf8(satellites.front().fileName), QStringLiteral("Intelsat-18-180.0E"));
    QCOMPARE(fromUtf8(satellites.back().fileName), QStringLiteral("NSS-9-177.0W"));
    // One position, several satellites: by name.
    const auto turksat = std::find_if(satellites.begin(), satellites.end(),
                                      [](const Satellite &s) { return s.fileName == "Trksat-3A-42.0E"; });
    QVERIFY(turksat != satellites.end() && turksat + 2 < satellites.end());
    QCOMPARE(fromUtf8((turksat + 1)->fileName), QStringLiteral("Trksat-4A-42.0E"));
    QCOMPARE(fromUtf8((turksat + 2)->fileName), QStringLiteral("Turksat-42.0E"));
    QCOMPARE((turksat + 2)->file, realFile("Turksat-42.0E"));
}

void TestScanTable::listingPassesOverOtherFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char *name : {"Turksat-42.0E", "COPYING", ".Hidden-1.0E", "Astra-19.2E", "Thor-5-0.8W", "Amos-4.0W",
                             "NSS-9-177.0W", "Intelsat-18-180.0E", "Zero-0.0E", "readme.txt"})
        QVERIFY(writeBytes(dir.filePath(QString::fromLatin1(name)), "[CHANNEL]\n"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Folder-10.0E")));

    QStringList listed;
    for (const Satellite &satellite : scantables::listSatellites(toPath(dir.path())))
        listed << fromUtf8(satellite.fileName);
    QCOMPARE(listed, (QStringList{"Intelsat-18-180.0E", "Turksat-42.0E", "Astra-19.2E", "Zero-0.0E", "Thor-5-0.8W",
                                  "Amos-4.0W", "NSS-9-177.0W"}));

    QVERIFY(scantables::listSatellites(toPath(dir.filePath(QStringLiteral("none")))).empty());
}

void TestScanTable::folderBesideTheProgramComesFirst()
{
    QTemporaryDir program;
    QTemporaryDir system;
    QVERIFY(program.isValid() && system.isValid());
    QVERIFY(writeBytes(system.filePath(QStringLiteral("Turksat-42.0E")), "[CHANNEL]\n"));
    const std::vector<std::filesystem::path> folders{toPath(program.filePath(QStringLiteral("dvb-s"))),
                                                     toPath(system.path())};

    // No folder beside the program, an empty one, or one with no table in it.
    QCOMPARE(scantables::findTableFolder(folders), std::optional(folders[1]));
    QVERIFY(QDir(program.path()).mkdir(QStringLiteral("dvb-s")));
    QCOMPARE(scantables::findTableFolder(folders), std::optional(folders[1]));
    QVERIFY(writeBytes(program.filePath(QStringLiteral("dvb-s/COPYING")), "licence"));
    QCOMPARE(scantables::findTableFolder(folders), std::optional(folders[1]));

    QVERIFY(writeBytes(program.filePath(QStringLiteral("dvb-s/Astra-19.2E")), "[CHANNEL]\n"));
    QCOMPARE(scantables::findTableFolder(folders), std::optional(folders[0]));

    QVERIFY(QFile::remove(system.filePath(QStringLiteral("Turksat-42.0E"))));
    QVERIFY(QFile::remove(program.filePath(QStringLiteral("dvb-s/Astra-19.2E"))));
    QCOMPARE(scantables::findTableFolder(folders), std::nullopt);

    const std::vector<std::filesystem::path> usual = scantables::tableFolders(toPath(program.path()));
    QCOMPARE(usual.size(), std::size_t(2));
    QCOMPARE(usual[0], toPath(program.path()) / "dvb-s");
    QCOMPARE(usual[1], std::filesystem::path("/usr/share/dvb/dvb-s"));
}

// Every file of the package reads whole: as many transponders as it opens
// blocks, and no problem but the two frequencies the package gives in MHz.
void TestScanTable::readsEveryRealTable()
{
    REQUIRE_REAL_TABLES();
    const QMap<QString, QStringList> expectedProblems{
        {"Hispasat-30.0W", {"line 182: FREQUENCY 12207 is taken as MHz"}},
        {"SES3_C-103.0W", {"line 96: FREQUENCY 4090 is taken as MHz"}},
    };
    std::size_t total = 0;
    int files = 0;
    for (const Satellite &satellite : scantables::listSatellites(toPath(realtables::folder()))) {
        const QString name = fromUtf8(satellite.fileName);
        const Table table = scantables::readTable(satellite.file);
        QCOMPARE(int(table.transponders.size()), blocksIn(QDir(realtables::folder()).filePath(name)));
        QVERIFY2(!table.transponders.empty(), qPrintable(name));
        QCOMPARE(problemsOf(table), expectedProblems.value(name));
        QCOMPARE(table.problemCount, std::size_t(expectedProblems.value(name).size()));
        for (const Transponder &tp : table.transponders) {
            QVERIFY2(tp.frequencyKHz >= 2500000 && tp.frequencyKHz <= 22000000, qPrintable(name));
            QVERIFY2(tp.symbolRate >= 100000, qPrintable(name));
            QVERIFY2(tp.system == "DVBS" || tp.system == "DVBS2", qPrintable(name));
        }
        total += table.transponders.size();
        ++files;
    }
    QCOMPARE(files, 328);
    QCOMPARE(total, std::size_t(9498));
}

void TestScanTable::figuresReadByHand_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("frequencyKHz");
    QTest::addColumn<QString>("polarisation");
    QTest::addColumn<qint64>("symbolRate");
    QTest::addColumn<QString>("system");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("meter");  // as the meter gets it, or empty when it cannot hold it

    QTest::newRow("Turksat, first") << "Turksat-42.0E" << 102 << 0 << qint64(10968000) << "VERTICAL"
                                    << qint64(4557000) << "DVBS" << 3 << "10968 V 4557";
    QTest::newRow("Turksat, last") << "Turksat-42.0E" << 102 << 101 << qint64(12731000) << "VERTICAL"
                                   << qint64(3333000) << "DVBS" << 811 << "12731 V 3333";
    QTest::newRow("Astra 19.2E, its one") << "Astra-19.2E" << 1 << 0 << qint64(11362000) << "HORIZONTAL"
                                          << qint64(22000000) << "DVBS2" << 3 << "11362 H 22000";
    QTest::newRow("a quarter MHz") << "Astra-28.2E" << 85 << 34 << qint64(10714250) << "HORIZONTAL"
                                   << qint64(22000000) << "DVBS" << 353 << "10714 H 22000";
    QTest::newRow("circular left, beyond the meter") << "Anik-F3-119.0W" << 62 << 41 << qint64(12384000) << "LEFT"
                                                     << qint64(201500000) << "DVBS" << 373 << "";
    QTest::newRow("a frequency in MHz") << "Hispasat-30.0W" << 31 << 19 << qint64(12207000) << "HORIZONTAL"
                                        << qint64(27500000) << "DVBS" << 180 << "12207 H 27500";
    QTest::newRow("C band, in MHz") << "SES3_C-103.0W" << 12 << 10 << qint64(4090000) << "VERTICAL"
                                    << qint64(14029000) << "DVBS" << 94 << "4090 V 14029";
}

void TestScanTable::figuresReadByHand()
{
    REQUIRE_REAL_TABLES();
    QFETCH(QString, file);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(qint64, frequencyKHz);
    QFETCH(QString, polarisation);
    QFETCH(qint64, symbolRate);
    QFETCH(QString, system);
    QFETCH(int, line);
    QFETCH(QString, meter);

    const Table table = scantables::readTable(realFile(qPrintable(file)));
    QCOMPARE(int(table.transponders.size()), count);
    const Transponder &tp = table.transponders.at(static_cast<std::size_t>(index));
    QCOMPARE(qint64(tp.frequencyKHz), frequencyKHz);
    QCOMPARE(QString::fromLatin1(scantables::polarisationWord(tp.polarisation)), polarisation);
    QCOMPARE(qint64(tp.symbolRate), symbolRate);
    QCOMPARE(fromUtf8(tp.system), system);
    QCOMPARE(tp.line, line);
    QCOMPARE(scantables::meterCanHold(tp), !meter.isEmpty());
    if (!meter.isEmpty())
        QCOMPARE(shown({scantables::toMeter(tp)}), QStringList{meter});
}

void TestScanTable::meterNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Turksat") << "Turksat-42.0E" << "TURKSAT 42E";
    QTest::newRow("Astra") << "Astra-19.2E" << "ASTRA 19.2E";
    QTest::newRow("eleven exactly") << "Hotbird-13.0E" << "HOTBIRD 13E";
    QTest::newRow("fits with its hyphen") << "Thor-5-0.8W" << "THOR-5 0.8W";
    QTest::newRow("cut at a hyphen") << "Astra-1KR-19.2E" << "ASTRA 19.2E";
    QTest::newRow("cut inside a word") << "Eutelsat-10A-10.0E" << "EUTELSA 10E";
    QTest::newRow("long name, short position") << "Intelsat-10-02-1.0W" << "INTELSAT 1W";
    QTest::newRow("three-digit position") << "AMC10_C-135.0W" << "AMC10 135W";
    // "NILESAT1" would read as another satellite: a number is kept whole or not at all.
    QTest::newRow("plus in the name") << "Nilesat101+102-7.0W" << "NILESAT 7W";
    QTest::newRow("two decimals") << "Test-19.25E" << "TEST 19.25E";
    QTest::newRow("west, one too long") << "Hispasat-30.0W" << "HISPASA 30W";
    QTest::newRow("180 east") << "Intelsat-18-180.0E" << "INTELS 180E";
    QTest::newRow("west, fits") << "Amos-4.0W" << "AMOS 4W";
    QTest::newRow("short") << "PAS-43.0W" << "PAS 43W";
    // A name that is cut loses its hyphens and blanks first, so that its
    // number may stay: "SES-1" is another satellite.
    QTest::newRow("hyphen dropped, number kept") << "SES-14-47.5W" << "SES14 47.5W";
    QTest::newRow("hyphens dropped, number kept") << "G-Sat-10-83.0E" << "GSAT10 83E";
    QTest::newRow("blank dropped") << "Star One C2-70.0W" << "STARONE 70W";
    QTest::newRow("a number that does not fit goes whole") << "AMC-21-124.9W" << "AMC 124.9W";
    QTest::newRow("a number cut without a hyphen goes whole") << "Galaxy16_C-99.0W" << "GALAXY 99W";
    QTest::newRow("a number kept before letters cut") << "Trksat-3A-42.0E" << "TRKSAT3 42E";
    // Two files, one name: the dialog says so.
    QTest::newRow("shared, 16A") << "Eutelsat-16A-16.0E" << "EUTELSA 16E";
    QTest::newRow("shared, W2") << "EutelsatW2-16E" << "EUTELSA 16E";
}

void TestScanTable::meterNames()
{
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    const std::optional<Satellite> satellite = scantables::satelliteFromFileName(fileName.toStdString());
    QVERIFY(satellite);
    const std::string name = scantables::meterName(*satellite);
    QCOMPARE(fromUtf8(name), expected);
    QVERIFY(name.size() <= engine::kSatNameWidth);
}

// Over the package's files: a name that ends in digits ends where a number of
// the file's name ends, so that no cut leaves part of a number, which would
// name another satellite.
void TestScanTable::meterNamesKeepNumbersWhole()
{
    REQUIRE_REAL_TABLES();
    const auto withoutHyphensAndBlanks = [](std::string_view text) {
        std::string result;
        for (const char c : text) {
            if (c != '-' && c != ' ')
                result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return result;
    };
    for (const Satellite &satellite : scantables::listSatellites(toPath(realtables::folder()))) {
        const std::string meter = scantables::meterName(satellite);
        const std::string whole = withoutHyphensAndBlanks(satellite.name);
        const std::string kept =
            withoutHyphensAndBlanks(std::string_view(meter).substr(0, meter.size() - satellite.shortPosition().size()));
        if (kept.empty() || !std::isdigit(static_cast<unsigned char>(kept.back())))
            continue;
        const bool wholeNumber = whole.starts_with(kept)
                                 && (kept.size() == whole.size()
                                     || !std::isdigit(static_cast<unsigned char>(whole[kept.size()])));
        QVERIFY2(wholeNumber, qPrintable(fromUtf8(satellite.fileName) + " gives " + fromUtf8(meter)));
    }
}

void TestScanTable::fourFromRealTables_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("four");

    // Read off each file by hand: sorted by symbol rate, the best of each
    // band (below or from 11700 MHz) and polarisation letter.
    QTest::newRow("Turksat 42E: all four combinations")
        << "Turksat-42.0E" << QStringList{"10970 H 30000", "11083 V 8888", "11996 V 26000", "12563 H 24000"};
    QTest::newRow("Hotbird 13E") << "Hotbird-13.0E"
                                 << QStringList{"10719 V 27500", "10723 H 29900", "11727 V 27500", "11747 H 27500"};
    QTest::newRow("Astra 19.2E: one transponder") << "Astra-19.2E" << QStringList{"11362 H 22000"};
    // Circular only in the high band; 201500 kS/s is beyond the meter.
    QTest::newRow("Anik F3: circular, high band only")
        << "Anik-F3-119.0W" << QStringList{"11715 V 21500", "11728 H 21500", "11745 V 21500", "11758 H 21500"};
    // Only vertical; 11591 MHz three times over counts once.
    QTest::newRow("Intelsat 12: one polarisation, a frequency listed thrice")
        << "Intelsat-12-45.0E" << QStringList{"11468 V 30000", "11550 V 30000", "11591 V 30000", "11632 V 30000"};
    QTest::newRow("Insat 4A: C band only, the highest symbol rates")
        << "Insat4A_C-83.0E" << QStringList{"3725 H 26665", "3756 H 13333", "3805 H 28500", "4004 H 22220"};
    QTest::newRow("Telkom 3S: one in Ku, two in C")
        << "Telkom-3S-118.0E" << QStringList{"3574 H 3000", "3887 V 2100", "12560 H 10000"};
    QTest::newRow("Hispasat 30W: the frequency in MHz takes part")
        << "Hispasat-30.0W" << QStringList{"10730 V 30000", "11615 H 29000", "11891 V 30000", "12130 H 27500"};
    QTest::newRow("Ka-Sat: Ka band only") << "Eutelsat-Ka-Sat-9A-9.0E" << QStringList{"20185 H 25000"};
}

void TestScanTable::fourFromRealTables()
{
    REQUIRE_REAL_TABLES();
    QFETCH(QString, file);
    QFETCH(QStringList, four);
    const Table table = scantables::readTable(realFile(qPrintable(file)));
    QCOMPARE(picksOf(table.transponders), four);
}

void TestScanTable::fourRules_data()
{
    using P = Polarisation;
    QTest::addColumn<std::vector<Transponder>>("transponders");
    QTest::addColumn<QStringList>("four");

    QTest::newRow("none") << std::vector<Transponder>{} << QStringList{};
    // A tie in symbol rate goes to the lower frequency, whatever the file's order.
    QTest::newRow("tie: the lower frequency")
        << std::vector<Transponder>{transponder(11500000, P::Horizontal, 27500000),
                                    transponder(11000000, P::Horizontal, 27500000),
                                    transponder(10800000, P::Vertical, 1000000),
                                    transponder(12000000, P::Horizontal, 1000000),
                                    transponder(12100000, P::Vertical, 1000000)}
        << QStringList{"10800 V 1000", "11000 H 27500", "12000 H 1000", "12100 V 1000"};
    // 11700 MHz is the high band's first.
    QTest::newRow("the switch frequency is high band")
        << std::vector<Transponder>{transponder(11700000, P::Vertical, 1000000),
                                    transponder(11699000, P::Vertical, 2000000),
                                    transponder(11650000, P::Vertical, 3000000),
                                    transponder(11600000, P::Vertical, 900000)}
        << QStringList{"11600 V 900", "11650 V 3000", "11699 V 2000", "11700 V 1000"};
    // Each combination's best first, even with a lower rate than others.
    QTest::newRow("combinations before rates")
        << std::vector<Transponder>{transponder(10800000, P::Horizontal, 30000000),
                                    transponder(10900000, P::Horizontal, 29000000),
                                    transponder(11000000, P::Vertical, 1000000),
                                    transponder(12000000, P::Horizontal, 2000000),
                                    transponder(12100000, P::Vertical, 3000000)}
        << QStringList{"10800 H 30000", "11000 V 1000", "12000 H 2000", "12100 V 3000"};
    QTest::newRow("circular: left with H, right with V")
        << std::vector<Transponder>{transponder(10800000, P::Left, 30000000),
                                    transponder(10900000, P::Horizontal, 29000000),
                                    transponder(11000000, P::Right, 1000000),
                                    transponder(12000000, P::Left, 2000000)}
        << QStringList{"10800 H 30000", "10900 H 29000", "11000 V 1000", "12000 H 2000"};
    QTest::newRow("beyond the meter: frequency or symbol rate")
        << std::vector<Transponder>{transponder(32768000, P::Horizontal, 30000000),
                                    transponder(12000000, P::Horizontal, 65536000),
                                    transponder(32767000, P::Vertical, 65535000),
                                    transponder(12000000, P::Vertical, 499)}
        << QStringList{"32767 V 65535"};
    QTest::newRow("Ku before others, others by rate")
        << std::vector<Transponder>{transponder(3700000, P::Horizontal, 30000000),
                                    transponder(20000000, P::Horizontal, 45000000),
                                    transponder(10699000, P::Vertical, 40000000),
                                    transponder(12751000, P::Vertical, 35000000),
                                    transponder(10700000, P::Horizontal, 1000000),
                                    transponder(12750000, P::Vertical, 1000000)}
        << QStringList{"10699 V 40000", "10700 H 1000", "12750 V 1000", "20000 H 45000"};
    QTest::newRow("rounded to the same MHz counts once")
        << std::vector<Transponder>{transponder(11000400, P::Horizontal, 30000000),
                                    transponder(10999500, P::Left, 29000000),
                                    transponder(11000600, P::Horizontal, 28000000)}
        << QStringList{"11000 H 30000", "11001 H 28000"};
}

void TestScanTable::fourRules()
{
    QFETCH(std::vector<Transponder>, transponders);
    QFETCH(QStringList, four);
    QCOMPARE(picksOf(transponders), four);
}

// The same transponder twice: the first in the file is the one chosen.
void TestScanTable::tieGoesToTheEarlierInTheFile()
{
    const std::vector<Transponder> twice{{11000000, Polarisation::Horizontal, 27500000, "DVBS2", 1},
                                         {11000000, Polarisation::Horizontal, 27500000, "DVBS", 6}};
    QCOMPARE(scantables::pickFour(twice), std::vector<std::size_t>{0});
}

void TestScanTable::filterOnRealTables_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("name") << "turk" << QStringList{"TurkmenlemMonacoSat-52.0E", "Turksat-42.0E"};
    QTest::newRow("position, not inside a larger one")
        << "42" << QStringList{"NigComSat-1R-42.5E", "Trksat-3A-42.0E", "Trksat-4A-42.0E", "Turksat-42.0E"};
    QTest::newRow("position with a decimal")
        << "19.2"
        << QStringList{"Astra-19.2E", "Astra-1KR-19.2E", "Astra-1L-19.2E", "Astra-1M-19.2E", "Astra-1N-19.2E"};
    QTest::newRow("name and position") << "turk 42" << QStringList{"Turksat-42.0E"};
    QTest::newRow("as the meter names it") << "TURKSAT 42E" << QStringList{"Turksat-42.0E"};
    QTest::newRow("position as the file has it") << "42.0e" << QStringList{"Trksat-3A-42.0E", "Trksat-4A-42.0E",
                                                                           "Turksat-42.0E"};
    QTest::newRow("nothing") << "turk 19.2" << QStringList{};
}

void TestScanTable::filterOnRealTables()
{
    REQUIRE_REAL_TABLES();
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QStringList matched;
    for (const Satellite &satellite : scantables::listSatellites(toPath(realtables::folder()))) {
        if (scantables::matchesFilter(satellite, filter.toStdString()))
            matched << fromUtf8(satellite.fileName);
    }
    QCOMPARE(matched, expected);
}

void TestScanTable::filterWords_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("matches");

    QTest::newRow("empty") << "Turksat-42.0E" << "" << true;
    QTest::newRow("blanks only") << "Turksat-42.0E" << "  \t " << true;
    QTest::newRow("inside the name") << "Turksat-42.0E" << "KSA" << true;
    QTest::newRow("not a prefix of 142") << "Apstar-9-142.0E" << "42" << false;
    QTest::newRow("prefix of 142") << "Apstar-9-142.0E" << "14" << true;
    QTest::newRow("west by letter") << "Thor-5-0.8W" << "0.8w" << true;
    QTest::newRow("the letter of another side") << "Thor-5-0.8W" << "0.8e" << false;
    QTest::newRow("a word that matches nothing") << "Turksat-42.0E" << "turk astra" << false;
    QTest::newRow("extra blanks") << "Turksat-42.0E" << "  turk   42  " << true;
    QTest::newRow("the hyphen belongs to the name") << "Thor-5-0.8W" << "thor-5" << true;
}

void TestScanTable::filterWords()
{
    QFETCH(QString, fileName);
    QFETCH(QString, filter);
    QFETCH(bool, matches);
    const std::optional<Satellite> satellite = scantables::satelliteFromFileName(fileName.toStdString());
    QVERIFY(satellite);
    QCOMPARE(scantables::matchesFilter(*satellite, filter.toStdString()), matches);
}

void TestScanTable::damagedTables_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("read");  // "11000000 H 27500000 DVBS @3": kHz, letter, symbols, system, line
    QTest::addColumn<QStringList>("problems");

    const QByteArray good = "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 11000000\n"
                            "\tPOLARIZATION = HORIZONTAL\n\tSYMBOL_RATE = 27500000\n";
    QTest::newRow("empty") << QByteArray() << QStringList{} << QStringList{};
    QTest::newRow("comments only") << QByteArray("# nothing\n#[CHANNEL]\n") << QStringList{} << QStringList{};
    QTest::newRow("good") << good << QStringList{"11000000 H 27500000 DVBS @1"} << QStringList{};
    QTest::newRow("no line end at the end") << good.chopped(1) << QStringList{"11000000 H 27500000 DVBS @1"}
                                            << QStringList{};
    QTest::newRow("CR LF") << QByteArray(good).replace("\n", "\r\n") << QStringList{"11000000 H 27500000 DVBS @1"}
                           << QStringList{};
    QTest::newRow("CR only") << QByteArray(good + good).replace("\n", "\r")
                             << QStringList{"11000000 H 27500000 DVBS @1", "11000000 H 27500000 DVBS @6"}
                             << QStringList{};
    QTest::newRow("any case, no blanks, named block")
        << QByteArray("[Some TV]\nfrequency=12000000\npolarization=left\nSymbol_Rate=30000000\ndelivery_system=dvbs2\n")
        << QStringList{"12000000 L 30000000 DVBS2 @1"} << QStringList{};
    QTest::newRow("a block cut short by the end")
        << good + "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 11100000\n"
        << QStringList{"11000000 H 27500000 DVBS @1"}
        << QStringList{"line 6: transponder left out: no POLARIZATION, SYMBOL_RATE"};
    QTest::newRow("no system") << QByteArray("[C]\nFREQUENCY = 11000000\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n")
                               << QStringList{"11000000 V 1000  @1"} << QStringList{};
    QTest::newRow("a frequency that is no number")
        << QByteArray("[C]\nFREQUENCY = 11.5e6\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n") + good
        << QStringList{"11000000 H 27500000 DVBS @5"}
        << QStringList{"line 1: transponder left out: line 2: FREQUENCY \"11.5e6\" is not a frequency in kHz"};
    QTest::newRow("a negative symbol rate")
        << QByteArray("[C]\nFREQUENCY = 11000000\nPOLARIZATION = V\nSYMBOL_RATE = -1000\n")
        << QStringList{}
        << QStringList{"line 1: transponder left out: line 4: SYMBOL_RATE \"-1000\" is not a symbol rate"};
    QTest::newRow("zero")
        << QByteArray("[C]\nFREQUENCY = 0\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n") << QStringList{}
        << QStringList{"line 1: transponder left out: line 2: FREQUENCY \"0\" is not a frequency in kHz"};
    QTest::newRow("thirteen digits")
        << QByteArray("[C]\nFREQUENCY = 1100000000000\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n") << QStringList{}
        << QStringList{"line 1: transponder left out: line 2: FREQUENCY \"1100000000000\" is not a frequency in kHz"};
    QTest::newRow("twelve digits read, beyond the meter")
        << QByteArray("[C]\nFREQUENCY = 999999999999\nPOLARIZATION = V\nSYMBOL_RATE = 999999999999\n")
        << QStringList{"999999999999 V 999999999999  @1"} << QStringList{};
    QTest::newRow("an unknown polarisation")
        << QByteArray("[C]\nFREQUENCY = 11000000\nPOLARIZATION = CIRCULAR\nSYMBOL_RATE = 1000\n") << QStringList{}
        << QStringList{"line 1: transponder left out: line 3: POLARIZATION \"CIRCULAR\" is not HORIZONTAL, VERTICAL, "
                       "LEFT or RIGHT"};
    QTest::newRow("a NUL inside a value")
        << raw("[C]\nFREQUENCY = 110\0" "00000\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n") << QStringList{}
        << QStringList{"line 1: transponder left out: line 2: FREQUENCY \"110?00000\" is not a frequency in kHz"};
    QTest::newRow("keys before the first block")
        << QByteArray("FREQUENCY = 11000000\n") + good << QStringList{"11000000 H 27500000 DVBS @2"}
        << QStringList{"line 1: FREQUENCY outside a transponder block, left out"};
    QTest::newRow("a line that is nothing")
        << QByteArray("[C]\nFREQUENCY = 11000000\nhello\n= 5\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n")
        << QStringList{"11000000 V 1000  @1"}
        << QStringList{"line 3: not understood, left out", "line 4: not understood, left out"};
    QTest::newRow("a system with a blank")
        << QByteArray("[C]\nDELIVERY_SYSTEM = DVB S\nFREQUENCY = 11000000\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n")
        << QStringList{"11000000 V 1000  @1"}
        << QStringList{"line 2: DELIVERY_SYSTEM \"DVB S\" is not a system's name, left out"};
    QTest::newRow("a later value counts")
        << QByteArray("[C]\nFREQUENCY = 11000000\nFREQUENCY = 12000000\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n")
        << QStringList{"12000000 V 1000  @1"} << QStringList{};
    QTest::newRow("kilohertz below 100000 are megahertz")
        << QByteArray("[C]\nFREQUENCY = 99999\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n"
                      "[C]\nFREQUENCY = 100000\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n")
        << QStringList{"99999000 V 1000  @1", "100000 V 1000  @5"}
        << QStringList{"line 2: FREQUENCY 99999 is taken as MHz"};
}

void TestScanTable::damagedTables()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, read);
    QFETCH(QStringList, problems);

    const Table table = scantables::parseTable(viewOf(text));
    QStringList got;
    for (const Transponder &tp : table.transponders)
        got << QStringLiteral("%1 %2 %3 %4 @%5")
                   .arg(tp.frequencyKHz)
                   .arg(QChar::fromLatin1(scantables::polarisationWord(tp.polarisation).front()))
                   .arg(tp.symbolRate)
                   .arg(fromUtf8(tp.system))
                   .arg(tp.line);
    QCOMPARE(got, read);
    QCOMPARE(problemsOf(table), problems);
    QCOMPARE(table.problemCount, std::size_t(problems.size()));
}

// Random bytes with the reader's own words among them: whatever it keeps is a
// whole transponder.
void TestScanTable::junkGivesOnlyWholeTransponders()
{
    const QList<QByteArray> words{"[CHANNEL]\n", "FREQUENCY = 11000000\n", "POLARIZATION = LEFT\n",
                                  "SYMBOL_RATE = 27500000\n", "FREQUENCY = ", "27500000", "\n", "=", "\r"};
    std::mt19937 random(42);
    int kept = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray text;
        while (text.size() < 2000) {
            if (random() % 8 == 0)
                text += static_cast<char>(random() & 0xFF);
            else
                text += words.at(static_cast<qsizetype>(random() % static_cast<unsigned>(words.size())));
        }
        const Table table = scantables::parseTable(viewOf(text));
        for (const Transponder &tp : table.transponders) {
            QVERIFY(tp.frequencyKHz >= 1000 && tp.symbolRate > 0 && tp.line >= 1);
            QVERIFY(tp.system.size() <= 16);
        }
        QVERIFY(table.problems.size() <= scantables::kMaxProblemsKept);
        QVERIFY(table.problemCount >= table.problems.size());
        kept += static_cast<int>(table.transponders.size());
    }
    QVERIFY2(kept > 0, "the junk never formed a whole transponder; the check checked nothing");
}

void TestScanTable::problemsAreCounted()
{
    QByteArray text;
    for (int line = 0; line < 100; ++line)
        text += "junk\n";
    const Table table = scantables::parseTable(text.toStdString());
    QCOMPARE(table.problems.size(), scantables::kMaxProblemsKept);
    QCOMPARE(table.problemCount, std::size_t(100));
    QCOMPARE(fromUtf8(table.problems.back()), QStringLiteral("line 20: not understood, left out"));
}

void TestScanTable::unreadableFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Folder-1.0E")));
    Table table = scantables::readTable(toPath(dir.filePath(QStringLiteral("Folder-1.0E"))));
    QVERIFY(table.transponders.empty());
    QCOMPARE(problemsOf(table), QStringList{"it is a folder, not a table"});

    table = scantables::readTable(toPath(dir.filePath(QStringLiteral("Gone-1.0E"))));
    QVERIFY(table.transponders.empty());
    QCOMPARE(problemsOf(table), QStringList{"it is not there any more"});
    QCOMPARE(table.problemCount, std::size_t(1));
}

void TestScanTable::largeFileIsReadUpToTheLimit_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("read");  // kilohertz and symbols per second
    QTest::addColumn<QStringList>("problems");

    const int limit = int(scantables::kMaxFileSize);
    const QByteArray block = "[CHANNEL]\nFREQUENCY = 11000000\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n";
    // The first block, a comment line as long as it takes, then the rest,
    // whose first `within` bytes end at the limit.
    const auto text = [&](const QByteArray &rest, qsizetype within) {
        return block + QByteArray(limit - block.size() - 1 - within, '#') + "\n" + rest;
    };

    QTest::newRow("a comment line that ends at the limit")
        << text(block, 0) << QStringList{"11000000 1000"}
        << QStringList{"it is larger than 1024 KiB; it is read up to the end of line 5"};
    // The last line is cut short: its "2750" is not the file's 27500000.
    const QByteArray cutValue = "[CHANNEL]\nFREQUENCY = 12345000\nPOLARIZATION = H\nSYMBOL_RATE = 27500000\n" + block;
    QTest::newRow("cut inside a value")
        << text(cutValue, cutValue.indexOf("27500000") + 4) << QStringList{"11000000 1000"}
        << QStringList{"it is larger than 1024 KiB; it is read up to the end of line 8",
                       "line 6: transponder left out: no SYMBOL_RATE"};
    const QByteArray crLf =
        "[CHANNEL]\r\nFREQUENCY = 12345000\r\nPOLARIZATION = H\r\nSYMBOL_RATE = 27500000\r\n" + block;
    QTest::newRow("cut between CR and LF")
        << text(crLf, crLf.indexOf("27500000\r") + 9) << QStringList{"11000000 1000", "12345000 27500000"}
        << QStringList{"it is larger than 1024 KiB; it is read up to the end of line 9"};
    QTest::newRow("no line end within the limit")
        << QByteArray(limit + 10, '#') << QStringList{}
        << QStringList{"it is larger than 1024 KiB; no line ends within that much, so nothing is read"};
    // The file's own end is no cut, with or without a line end.
    const QByteArray last = "[CHANNEL]\nFREQUENCY = 12345000\nPOLARIZATION = H\nSYMBOL_RATE = 27500000";
    QTest::newRow("exactly at the limit, all of it")
        << text(last, last.size()) << QStringList{"11000000 1000", "12345000 27500000"} << QStringList{};
}

void TestScanTable::largeFileIsReadUpToTheLimit()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, read);
    QFETCH(QStringList, problems);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Large-1.0E"));
    QVERIFY(writeBytes(path, text));
    const Table table = scantables::readTable(toPath(path));
    QStringList got;
    for (const Transponder &tp : table.transponders)
        got << QStringLiteral("%1 %2").arg(tp.frequencyKHz).arg(tp.symbolRate);
    QCOMPARE(got, read);
    QCOMPARE(problemsOf(table), problems);
}

QTEST_GUILESS_MAIN(TestScanTable)
#include "tst_scantable.moc"
