// Names and numbers under a Turkish locale, as the window runs when the
// user's system is set to Turkish: Qt sets the C library's locale from the
// environment at start-up, and under it the C library's case mapping takes
// "I" and "i" for different letters, so a name matched or a number written
// through the locale would come out differently. config.dat's sections and
// keys, the transponder tables' keys, words, names and filter, and the
// numbers written and read must give here what they give in English.

#include "engine/model.h"
#include "scantables/choice.h"
#include "scantables/scantable.h"
#include "settings/configfile.h"
#include "settings/inirules.h"
#include "settings/integer.h"
#include "settings/profilefile.h"
#include "tests/support/check.h"
#include "tests/support/files.h"

#include <cctype>
#include <clocale>
#include <cstdint>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The name the Turkish locale has here, or nothing when the system has none.
std::optional<std::string> turkishLocale()
{
    static const std::optional<std::string> chosen = []() -> std::optional<std::string> {
        for (const char *name : {"tr_TR.UTF-8", "tr_TR.utf8", "Turkish_Turkey.1254", "tr-TR"}) {
            if (std::setlocale(LC_ALL, name) == nullptr)
                continue;
            // The C++ global locale as well, where the library knows it by
            // this name, so that streams would be made Turkish too.
            try {
                std::locale::global(std::locale(name));
            } catch (const std::runtime_error &) {
            }
            return std::string(name);
        }
        return std::nullopt;
    }();
    return chosen;
}

void requireTurkishLocale()
{
    if (turkishLocale())
        return;
    const std::string why = "no Turkish locale is installed (scripts/setup-debian.sh generates tr_TR.UTF-8)";
#ifdef _WIN32
    check::skip(why);
#else
    throw check::Failure{why};
#endif
}

// The locale the checks run under really maps the letter I the Turkish way
// in the GNU C library, so that code relying on it would fail them; the
// Windows one need not, and is only reported.
void localeTreatsIAsTurkish()
{
    requireTurkishLocale();
    const bool turkishI = std::tolower('I') != 'i' || std::toupper('i') != 'I';
    check::note("running under " + *turkishLocale() + ", where the C library maps I and i " +
                (turkishI ? "the Turkish way" : "as in English"));
#ifndef _WIN32
    CHECK(turkishI);
#endif
}

void iniNames()
{
    requireTurkishLocale();
    struct Row {
        const char *name;
        const char *a;
        const char *b;
        bool same;
    };
    // clang-format off
    const Row rows[] = {
        {"section in lower case", "satlist", "SATLIST", true},
        {"section in upper case", "SATLIST", "satlist", true},
        {"mixed case", "TpList1", "tPlIST1", true},
        {"dotted and dotless in ASCII", "istanbul", "ISTANBUL", true},
        {"capital I against i", "Istanbul", "iSTANBUL", true},
        {"a Turkish dotless i is another letter", "satl\xC4\xB1st", "SATLIST", false},
        {"a Turkish dotted capital I is another letter", "\xC4\xB0STANBUL", "istanbul", false},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) { CHECK_EQ(settings::ini::sameName(row.a, row.b), row.same); });
}

void profileKeys()
{
    requireTurkishLocale();
    const files::TempFolder folder;
    const fs::path file = folder / "config.dat";
    CHECK(files::writeBytes(file, "[SATLIST]\r\nNO1=ISTANBUL\r\n[tplist1]\r\nfreq1=11919\r\n"));
    const settings::ProfileFile profile(file);
    struct Row {
        const char *name;
        const char *section;
        const char *key;
        std::optional<std::string> value;
    };
    // clang-format off
    const Row rows[] = {
        {"upper-case section by lower-case name", "satlist", "no1", "ISTANBUL"},
        {"as written", "SATLIST", "NO1", "ISTANBUL"},
        {"lower-case section by upper-case name", "TPLIST1", "FREQ1", "11919"},
        {"mixed case", "TpList1", "Freq1", "11919"},
        {"a dotless i names no section", "satl\xC4\xB1st", "NO1", std::nullopt},
    };
    // clang-format on
    check::forEachRow(rows, [&](const Row &row) { CHECK_EQ(profile.readString(row.section, row.key), row.value); });
}

// config.dat loaded and saved: names in any case, numbers in plain digits.
void configurationNumbers()
{
    requireTurkishLocale();
    const files::TempFolder folder;
    const fs::path read = folder / "read.dat";
    CHECK(files::writeBytes(read, "[satlist]\r\nno1=ISTANBUL\r\n[tplist1]\r\nfreq1=12188\r\npol1=V\r\nbaud1=27500\r\n"
                           "[lnblist2]\r\nllof=10600\r\n"));
    const settings::LoadedSettings loaded = settings::Load(read);
    CHECK_EQ(loaded.config.satNames[1], std::string("ISTANBUL"));
    CHECK_EQ(loaded.config.tpTable[1][1].Frequency, 12188);
    CHECK_EQ(loaded.config.tpTable[1][1].SymbolRate, 27500);
    CHECK_EQ(engine::LnbWord::lof(loaded.config.lnbs[2].LowLof), 10600);

    engine::Configuration config;
    config.tpTable[1][1].Frequency = 12188;
    config.tpTable[1][1].SymbolRate = 27500;
    const fs::path written = folder / "written.dat";
    settings::Save(written, 0, config);
    const std::optional<std::string> text = files::readBytes(written);
    CHECK(text);
    CHECK_MESSAGE(text->find("FREQ1=12188\r\n") != std::string::npos, *text);
    CHECK_MESSAGE(text->find("BAUD1=27500\r\n") != std::string::npos, *text);
}

void typedIntegers()
{
    requireTurkishLocale();
    struct Row {
        const char *name;
        const char *text;
        std::optional<std::int32_t> value;
    };
    // clang-format off
    const Row rows[] = {
        {"digits", "11919", 11919},
        {"sign and blanks", "  -42", -42},
        {"hexadecimal", "0x2E8F", 11919},
        {"a thousands separator is no digit", "11.919", std::nullopt},
        {"nor is a decimal comma", "11,9", std::nullopt},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) { CHECK_EQ(settings::parseInteger(row.text), row.value); });
}

void tableWords()
{
    requireTurkishLocale();
    struct Row {
        const char *name;
        const char *polarization;
        scantables::Polarisation expected;
    };
    // clang-format off
    const Row rows[] = {
        {"horizontal", "horizontal", scantables::Polarisation::Horizontal},
        {"vertical", "Vertical", scantables::Polarisation::Vertical},
        {"right", "right", scantables::Polarisation::Right},
        {"left", "LEFT", scantables::Polarisation::Left},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        const scantables::Table table = scantables::parseTable(
            std::string("[t]\nfrequency = 11919000\npolarization = ") + row.polarization +
            "\nsymbol_rate = 27500000\ndelivery_system = dvbs2\n");
        CHECK_EQ(table.problems, std::vector<std::string>{});
        CHECK_EQ(table.transponders.size(), std::size_t(1));
        CHECK_EQ(table.transponders[0].polarisation, row.expected);
        CHECK_EQ(table.transponders[0].system, std::string("DVBS2"));
    });
}

void satelliteNames()
{
    requireTurkishLocale();
    struct Row {
        const char *name;
        const char *fileName;
        const char *filter;
        bool matches;
        const char *meterName;
    };
    // clang-format off
    const Row rows[] = {
        {"lower case typed, upper case named", "ISTANBUL-9.0E", "istanbul", true, "ISTANBUL 9E"},
        {"upper case typed", "Istanbul-9.0E", "ISTANBUL", true, "ISTANBUL 9E"},
        {"dotted capital I typed", "Intelsat-1.0W", "\xC4\xB0ntelsat", true, "INTELSAT 1W"},
        {"dotless i typed", "Nilesat-7.0W", "n\xC4\xB1lesat", true, "NILESAT 7W"},
        {"another name", "Sirius-5.0E", "istanbul", false, "SIRIUS 5E"},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        const std::optional<scantables::Satellite> satellite = scantables::satelliteFromFileName(row.fileName);
        CHECK(satellite);
        CHECK_EQ(scantables::matchesFilter(*satellite, row.filter), row.matches);
        CHECK_EQ(scantables::meterName(*satellite), std::string(row.meterName));
    });
}

// Satellites at one position go by name in any case: "iota" between
// "Hispasat" and "Jsat", where I falls in the alphabet.
void satelliteOrder()
{
    requireTurkishLocale();
    const files::TempFolder folder;
    for (const char *name : {"Jsat-10.0E", "iota-10.0E", "Hispasat-10.0E"})
        CHECK(files::writeBytes(folder / name, "[t]\n"));
    std::vector<std::string> order;
    for (const scantables::Satellite &satellite : scantables::listSatellites(folder.path()))
        order.push_back(satellite.fileName);
    CHECK_EQ(order, (std::vector<std::string>{"Hispasat-10.0E", "iota-10.0E", "Jsat-10.0E"}));
}

}  // namespace

int main(int argc, char **argv)
{
    // clang-format off
    const check::Test tests[] = {
        {"localeTreatsIAsTurkish", localeTreatsIAsTurkish},
        {"iniNames", iniNames},
        {"profileKeys", profileKeys},
        {"configurationNumbers", configurationNumbers},
        {"typedIntegers", typedIntegers},
        {"tableWords", tableWords},
        {"satelliteNames", satelliteNames},
        {"satelliteOrder", satelliteOrder},
    };
    // clang-format on
    return check::runAll(tests, argc, argv);
}
