/*
 * Checks the data model by itself, without any frames: the default values, the packing of a 22 kHz
 * mode into an LNB word and back, the search for a preset, and the reading of polarisation text.
 * The tests share no state. Apart from defaults, each walks a table of named rows.
 */
#include "engine/model.h"
#include "tests/support/check.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

using namespace engine;

namespace {

// The collections count from 1, so the loops run up to and including the count. Index 0, and 5 for
// the LNBs, must throw std::out_of_range instead of reaching a neighbouring element.
void defaults()
{
    const Configuration config;
    for (int s = 1; s <= kSatelliteCount; ++s) {
        CHECK_EQ(config.satNames[s], std::string("TURKSAT"));
        for (int t = 1; t <= kTransponderCount; ++t) {
            CHECK_EQ(config.tpTable[s][t].Frequency, 11919);
            CHECK_EQ(config.tpTable[s][t].Polarisation, std::string("V"));
            CHECK_EQ(config.tpTable[s][t].SymbolRate, 24444);
        }
    }
    for (int n = 1; n <= kLnbCount; ++n) {
        CHECK_EQ(config.lnbs[n].Name, std::string("UNIVERS"));
        CHECK_EQ(config.lnbs[n].LowLof, 9750);
        CHECK_EQ(config.lnbs[n].SwitchFreq, 11700);
        CHECK_EQ(config.lnbs[n].HighLof, 10600);
    }
    CHECK(check::messageOf<std::out_of_range>([&] { (void)config.satNames[0]; }));
    CHECK(check::messageOf<std::out_of_range>([&] { (void)config.lnbs[5]; }));
}

// The mode sits above a 14-bit frequency: bit 14 for On, bit 15 for Auto. Off clears everything
// above bit 13, so 20000 becomes 3616, whereas On and Auto just add their bit. 20000 already has
// bit 14 set, so On leaves it at 20000. A frequency therefore has to be at most 16383 to come back
// unchanged.
void lnbWordEncode()
{
    struct Row {
        const char *name;
        int lof;
        Tone22k mode;
        int word;
    };
    // clang-format off
    const Row rows[] = {
        {"off keeps 9750", 9750, Tone22k::Off, 9750},
        {"on", 9750, Tone22k::On, 9750 | 0x4000},
        {"auto", 9750, Tone22k::Auto, 9750 | 0x8000},
        {"off above 16383 keeps low 14 bits", 20000, Tone22k::Off, 20000 & 0x3FFF},
        {"on does not mask first", 20000, Tone22k::On, 20000 | 0x4000},
        {"auto does not mask first", 0x1C000, Tone22k::Auto, 0x1C000},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) { CHECK_EQ(LnbWord::encode(row.lof, row.mode), row.word); });
}

// lof keeps the low 14 bits and mode looks at bit 14 before bit 15, so a word with both set reads
// as On. For -1 all bits are set, which gives 16383 and On.
void lnbWordDecode()
{
    struct Row {
        const char *name;
        int word;
        int lof;
        Tone22k mode;
    };
    // clang-format off
    const Row rows[] = {
        {"plain", 9750, 9750, Tone22k::Off},
        {"bit 14", 9750 | 0x4000, 9750, Tone22k::On},
        {"bit 15", 9750 | 0x8000, 9750, Tone22k::Auto},
        {"both bits read as on", 0xC000 | 9750, 9750, Tone22k::On},
        {"negative word", -1, 0x3FFF, Tone22k::On},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        CHECK_EQ(LnbWord::lof(row.word), row.lof);
        CHECK_EQ(LnbWord::mode(row.word), row.mode);
    });
}

// A preset matches only if all three numbers are equal. LowLof is compared as the raw word, so
// 12977 with a 22 kHz bit added is no longer MDU5.
void presetLookup()
{
    struct Row {
        const char *name;
        int lowLof;
        int switchFreq;
        int highLof;
        int preset;  // index into kMduPresets, -1 for none
    };
    // clang-format off
    const Row rows[] = {
        {"MDU5", 12977, 54321, 12647, 0},
        {"MDU2", 9550, 54321, 9925, 1},
        {"MDU3", 12930, 54321, 9830, 2},
        {"MDU4", 12650, 54321, 13035, 3},
        {"two of three match", 9550, 11700, 9925, -1},
        {"high lof differs", 12650, 54321, 13036, -1},
        {"22 kHz on bit", 12977 | 0x4000, 54321, 12647, -1},
        {"22 kHz auto bit", 9550 | 0x8000, 54321, 9925, -1},
        {"universal", 9750, 11700, 10600, -1},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        const std::optional<int> found = findMduPreset(row.lowLof, row.switchFreq, row.highLof);
        // The -1 stands for "no preset" and cannot be confused with an index, so one comparison
        // covers both outcomes.
        CHECK_EQ(found.value_or(-1), row.preset);
        if (found) {
            // Reads the entry back through the returned index, which proves that it points at the
            // matching row of kMduPresets.
            const MduPreset &values = kMduPresets[static_cast<std::size_t>(*found)];
            CHECK_EQ(values.lowLof, row.lowLof);
            CHECK_EQ(values.switchFreq, row.switchFreq);
            CHECK_EQ(values.highLof, row.highLof);
        }
    });
}

// Only the exact text "H" is horizontal. Lower case, a trailing space or an empty text all count
// as vertical, with no trimming or case folding.
void polarisation()
{
    struct Row {
        const char *name;
        const char *text;
        bool horizontal;
    };
    // clang-format off
    const Row rows[] = {
        {"H", "H", true},         {"h", "h", false},      {"V", "V", false},
        {"empty", "", false},     {"space", " ", false},  {"H with space", "H ", false},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        Transponder tp;
        tp.Polarisation = row.text;
        CHECK_EQ(tp.isHorizontal(), row.horizontal);
    });
}

}  // namespace

// Each entry pairs the name of a test with its function; a new test has to be added here to run.
int main(int argc, char **argv)
{
    // clang-format off
    const check::Test tests[] = {
        {"defaults", defaults},
        {"lnbWordEncode", lnbWordEncode},
        {"lnbWordDecode", lnbWordDecode},
        {"presetLookup", presetLookup},
        {"polarisation", polarisation},
    };
    // clang-format on
    return check::runAll(tests, argc, argv);
}
