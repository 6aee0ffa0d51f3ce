/*
 * Checks how a Configuration is packed into the meter's 256-byte image and the 8-byte upload
 * frames, against literal bytes and by decoding the image again. Transponder table, satellite
 * names and LNB settings are first turned into blocks; buildSlot cuts four bytes out of them,
 * UploadFrame wraps those, and buildDeviceImage yields the same bytes in one piece. The range
 * checks are tied to the packing: a value has to be reported exactly when decodeDeviceImage
 * returns a different number. Tests share no state, since each builds its own Configuration or
 * tables, and main lists them by name for the runner.
 */
#include "engine/image.h"
#include "tests/support/check.h"
#include "tests/support/hex.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Takes the whole path from settings to wire bytes for one slot and returns them as spaced
// upper-case hex, so that a row can state a frame as readable text. Both text blocks are rebuilt
// from config on each call, so a change made to config just before the call shows up in the frame.
std::string frameOf(const Configuration &config, int slot)
{
    const Slot bytes = buildSlot(slot, config.tpTable, SatNameBlock(config.satNames), buildLnbOutBlock(config.lnbs));
    const Frame frame = UploadFrame(slot, bytes);
    return hex::of(frame.data(), frame.size());
}

// Joins count copies with nothing between them, so hex text passed in has to bring its own
// trailing space. A count of zero gives an empty string.
std::string repeated(std::string_view text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// Pins whole frames at the borders of the regions: transponders fill slots 0 to 31, satellite
// names 32 to 53, LNB numbers and names 54 to 63. The third byte is the slot times four, so slot
// 54 gives D8. The last byte is the XOR of the six bytes after FA: for slot 0, 10 ^ 00 ^ 2E ^ 8F ^
// 5F ^ 7C = 92.
void workedExample()
{
    struct Row {
        const char *name;
        int slot;
        // Setting H adds 0x80 to the first slot byte, 2E to AE, and the checksum flips by the same
        // bit, 96 to 16.
        bool horizontal;  // satellite 1's transponder 2, which slot 1 carries, set to H
        const char *frame;
    };
    // clang-format off
    const Row rows[] = {
        {"0", 0, false, "FA 10 00 2E 8F 5F 7C 92"},
        {"1", 1, false, "FA 10 04 2E 8F 5F 7C 96"},
        {"1, its transponder horizontal", 1, true, "FA 10 04 AE 8F 5F 7C 16"},
        {"32", 32, false, "FA 10 80 54 55 52 4B 88"},
        {"33", 33, false, "FA 10 84 53 41 54 20 F2"},
        {"54", 54, false, "FA 10 D8 26 16 2D B4 61"},
        {"58", 58, false, "FA 10 E8 29 68 55 4E A2"},
        {"63", 63, false, "FA 10 FC 45 52 53 20 88"},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        Configuration config;
        // Both tables are indexed from 1, so [1][2] is the second transponder of the first
        // satellite. The slot is (satellite - 1) * 4 + (transponder - 1), here 1.
        if (row.horizontal)
            config.tpTable[1][2].Polarisation = "H";
        CHECK_EQ(frameOf(config, row.slot), row.frame);
    });
}

// The 256 bytes of the defaults: 32 transponders, the eight padded names,
// LNBs 2 to 4 and their name block.
void defaultImage()
{
    // Sizes add up to the full image: 32 * 4 = 128 bytes of transponders, 8 * 11 = 88 of names, 3
    // * 6 = 18 of LNB numbers and 22 of LNB names. The hex of the satellite names ends without a
    // space, hence the separate one. The final blank after the third UNIVERS makes the 21 name
    // characters an even 22.
    const std::string expected = repeated("2E 8F 5F 7C ", 32) + hex::of(repeated("TURKSAT    ", 8)) + " " +
                                 repeated("26 16 2D B4 29 68 ", 3) + hex::of("UNIVERSUNIVERSUNIVERS ");
    const DeviceImage image = buildDeviceImage(Configuration());
    CHECK_EQ(hex::of(image.data(), image.size()), expected);
}

// A transponder is two big-endian 16-bit words. The first holds the frequency in its low 15 bits
// and horizontal polarisation in bit 15, the second the symbol rate: 11919 is 2E8F and 24444 is
// 5F7C. Values too large are cut here, not refused, so 32768 packs as frequency 0; refusing them
// is the task of the range checks tested further down.
void transponderPacking()
{
    struct Row {
        const char *name;
        int frequency;
        const char *polarisation;
        int symbolRate;
        const char *slotBytes;
    };
    // clang-format off
    const Row rows[] = {
        {"horizontal sets bit 7", 11919, "H", 24444, "AE 8F 5F 7C"},
        {"lower-case h is vertical", 11919, "h", 24444, "2E 8F 5F 7C"},
        {"largest 15-bit frequency", 32767, "V", 0, "7F FF 00 00"},
        {"frequency bit 15 dropped", 32768, "V", 1, "00 00 00 01"},
        {"bit 15 dropped, H kept", 0xFFFF, "H", 0, "FF FF 00 00"},
        {"symbol rate 65535", 0, "V", 65535, "00 00 FF FF"},
        {"symbol rate modulo 65536", 0, "V", 65536 + 0x1234, "00 00 12 34"},
        {"negative values keep their low bits", -1, "V", -2, "7F FF FF FE"},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        Configuration config;
        // Satellite 2, transponder 3 travels in slot 6.
        config.tpTable[2][3] = Transponder{row.frequency, row.polarisation, row.symbolRate};
        const Slot bytes = buildSlot(6, config.tpTable, SatNameBlock(config.satNames), buildLnbOutBlock(config.lnbs));
        CHECK_EQ(hex::of(bytes.data(), bytes.size()), row.slotBytes);
        // The neighbouring slot 5, satellite 2's transponder 2, has to keep its defaults, which
        // shows that the edit went to one slot only. Its address byte is 5 * 4 = 0x14.
        CHECK_EQ(frameOf(config, 5), "FA 10 14 2E 8F 5F 7C 86");
    });
}

// Checks the limits 0 to 32767 for a frequency and 0 to 65535 for a symbol rate in three ways that
// have to agree: the search through the table, the check of a single value, and a round trip
// through the image.
void valuesTheMeterCannotHold()
{
    using Field = ValueOutOfRange::Field;
    struct Row {
        const char *name;
        int satellite;
        int transponder;
        int frequency;
        int symbolRate;
        // Expected report: satellite, transponder, field, offending value, then the lowest and
        // highest value allowed. Empty means that both numbers fit.
        std::optional<ValueOutOfRange> found;
    };
    // clang-format off
    const Row rows[] = {
        {"defaults", 1, 1, 11919, 24444, std::nullopt},
        {"both at their largest", 8, 4, 32767, 65535, std::nullopt},
        {"both zero", 3, 2, 0, 0, std::nullopt},
        {"frequency one too many", 1, 2, 32768, 24444, ValueOutOfRange{1, 2, Field::Frequency, 32768, 0, 32767}},
        {"five-digit frequency", 1, 2, 40000, 24444, ValueOutOfRange{1, 2, Field::Frequency, 40000, 0, 32767}},
        {"symbol rate one too many", 8, 4, 11919, 65536, ValueOutOfRange{8, 4, Field::SymbolRate, 65536, 0, 65535}},
        {"five-digit symbol rate", 5, 3, 11919, 99999, ValueOutOfRange{5, 3, Field::SymbolRate, 99999, 0, 65535}},
        {"negative frequency", 2, 1, -1, 24444, ValueOutOfRange{2, 1, Field::Frequency, -1, 0, 32767}},
        {"negative symbol rate", 6, 4, 11919, -2, ValueOutOfRange{6, 4, Field::SymbolRate, -2, 0, 65535}},
        {"frequency named before the symbol rate", 7, 1, 40000, 99999,
         ValueOutOfRange{7, 1, Field::Frequency, 40000, 0, 32767}},
        {"largest integer", 4, 4, 11919, 2147483647,
         ValueOutOfRange{4, 4, Field::SymbolRate, 2147483647, 0, 65535}},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        Configuration config;
        // Only the two numbers are replaced, so polarisation stays at its default and the range
        // check sees one altered transponder in an otherwise default table.
        config.tpTable[row.satellite][row.transponder].Frequency = row.frequency;
        config.tpTable[row.satellite][row.transponder].SymbolRate = row.symbolRate;
        const std::optional<ValueOutOfRange> found = firstValueOutOfRange(config.tpTable);
        CHECK(found == row.found);
        // One value at a time, as a list's reader asks, by the same rule.
        const std::optional<ValueOutOfRange> frequency =
            transponderValueOutOfRange(row.satellite, row.transponder, Field::Frequency, row.frequency);
        const std::optional<ValueOutOfRange> symbolRate =
            transponderValueOutOfRange(row.satellite, row.transponder, Field::SymbolRate, row.symbolRate);
        // Frequency takes precedence when both are wrong, as in the row with 40000 and 99999,
        // because the table search reports a transponder's frequency before its symbol rate.
        CHECK(found == (frequency ? frequency : symbolRate));
        // Refused exactly when the meter would read another number than the table's.
        const DecodedTransponder received =
            decodeDeviceImage(buildDeviceImage(config)).transponders[row.satellite][row.transponder];
        // For 40000 the meter reads 40000 - 32768 = 7232, so the comparison is false and a report
        // has to exist. A limit changed in the check but not in the packing, or the reverse, fails
        // here.
        CHECK_EQ(received.frequency == row.frequency && received.symbolRate == row.symbolRate, !found.has_value());
    });

    // The first in slot order is named: satellite 2's transponder 1 comes after satellite 1's transponder 4.
    TpTable table;
    // Satellite 2's bad value is stored first, so the order of assignment cannot produce the
    // expected answer. The lower-case polarisation sits in an earlier slot than the expected one
    // and shows that polarisation is not part of this check.
    table[2][1].SymbolRate = 70000;
    table[1][4].Frequency = 32768;
    table[1][3].Polarisation = "h";
    CHECK(firstValueOutOfRange(table) == (ValueOutOfRange{1, 4, Field::Frequency, 32768, 0, 32767}));
}

// Tests the check of one LNB number at a time. The low LOF gets only 14 bits, up to 16383, because
// the two top bits of its word carry the 22 kHz mode; switch frequency and high LOF use all 16
// bits, up to 65535.
void lnbValuesTheMeterCannotHold()
{
    using Field = LnbValueOutOfRange::Field;
    struct Row {
        const char *name;
        int lnb;
        Field field;
        std::int32_t value;
        // Expected report: LNB, field, offending value, lowest and highest value allowed. Here
        // LowLof means the bare LOF, before a mode is joined to it.
        std::optional<LnbValueOutOfRange> found;
    };
    // clang-format off
    const Row rows[] = {
        {"default low LOF", 2, Field::LowLof, 9750, std::nullopt},
        {"largest low LOF", 3, Field::LowLof, 16383, std::nullopt},
        {"zero low LOF", 4, Field::LowLof, 0, std::nullopt},
        {"low LOF one too many", 2, Field::LowLof, 16384, LnbValueOutOfRange{2, Field::LowLof, 16384, 0, 16383}},
        {"five-digit low LOF", 4, Field::LowLof, 20000, LnbValueOutOfRange{4, Field::LowLof, 20000, 0, 16383}},
        {"negative low LOF", 3, Field::LowLof, -1, LnbValueOutOfRange{3, Field::LowLof, -1, 0, 16383}},
        {"largest switch frequency", 2, Field::SwitchFreq, 65535, std::nullopt},
        {"preset switch frequency", 2, Field::SwitchFreq, 54321, std::nullopt},
        {"switch frequency one too many", 3, Field::SwitchFreq, 65536,
         LnbValueOutOfRange{3, Field::SwitchFreq, 65536, 0, 65535}},
        {"five-digit switch frequency", 2, Field::SwitchFreq, 99999,
         LnbValueOutOfRange{2, Field::SwitchFreq, 99999, 0, 65535}},
        {"negative switch frequency", 2, Field::SwitchFreq, -1, LnbValueOutOfRange{2, Field::SwitchFreq, -1, 0, 65535}},
        {"largest high LOF", 4, Field::HighLof, 65535, std::nullopt},
        {"high LOF above 16 bits", 4, Field::HighLof, 70000, LnbValueOutOfRange{4, Field::HighLof, 70000, 0, 65535}},
        {"largest integer high LOF", 3, Field::HighLof, 2147483647,
         LnbValueOutOfRange{3, Field::HighLof, 2147483647, 0, 65535}},
        {"smallest integer high LOF", 3, Field::HighLof, -2147483647 - 1,
         LnbValueOutOfRange{3, Field::HighLof, -2147483647 - 1, 0, 65535}},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        const std::optional<LnbValueOutOfRange> found = lnbValueOutOfRange(row.lnb, row.field, row.value);
        CHECK(found == row.found);
        // Refused exactly when the meter would read another number, in any 22 kHz mode.
        for (const Tone22k mode : {Tone22k::Off, Tone22k::On, Tone22k::Auto}) {
            // A fresh configuration for each mode keeps one pass from influencing the next. The
            // mode matters only for the LowLof rows; for the other two fields the three passes
            // repeat the same check.
            Configuration config;
            LnbSetting &lnb = config.lnbs[row.lnb];
            switch (row.field) {
            // The LOF and its mode share one word, so the raw value has to go through encode,
            // whereas the other two fields are stored as they are.
            case Field::LowLof: lnb.LowLof = LnbWord::encode(row.value, mode); break;
            case Field::SwitchFreq: lnb.SwitchFreq = row.value; break;
            case Field::HighLof: lnb.HighLof = row.value; break;
            }
            // The decoded array holds LNBs 2 to 4 at indexes 0 to 2, hence the subtraction. A row
            // for LNB 1 would index out of bounds here.
            const DecodedLnb got =
                decodeDeviceImage(buildDeviceImage(config)).lnbs[static_cast<std::size_t>(row.lnb - 2)];
            // Stays false unless the field under test comes back unchanged. For LowLof both halves
            // of the word have to match, so a LOF that spilled into the mode bits counts as a
            // difference too.
            bool same = false;
            switch (row.field) {
            case Field::LowLof:
                same = LnbWord::lof(got.lowLof) == row.value && LnbWord::mode(got.lowLof) == mode;
                break;
            case Field::SwitchFreq: same = got.switchFreq == row.value; break;
            case Field::HighLof: same = got.highLof == row.value; break;
            }
            CHECK_EQ(same, !found.has_value());
        }
    });
}

// The list version has to collect all problems in slot order, not stop at the first, and be empty
// for a default table.
void everyValueTheMeterCannotHold()
{
    using Field = ValueOutOfRange::Field;
    CHECK(valuesOutOfRange(TpTable()).empty());

    TpTable table;
    // Both numbers of this transponder are wrong, so it gives two entries, frequency before symbol
    // rate. It is stored first although it belongs to the last transponder slot, 31, so the list
    // cannot simply follow the order of assignment.
    table[8][4] = {40000, "H", 70000};
    table[2][1].SymbolRate = -1;
    table[1][4].Frequency = 32768;
    table[3][2].Frequency = 32767;  // the largest that fits
    const std::vector<ValueOutOfRange> expected{
        {1, 4, Field::Frequency, 32768, 0, 32767},
        {2, 1, Field::SymbolRate, -1, 0, 65535},
        {8, 4, Field::Frequency, 40000, 0, 32767},
        {8, 4, Field::SymbolRate, 70000, 0, 65535},
    };
    CHECK(valuesOutOfRange(table) == expected);
    // Ties the two functions together: the single answer has to be the head of the full list.
    CHECK(firstValueOutOfRange(table) == expected.front());
}

// Here the stored LowLof is judged as a whole word, mode bits included, so its limit is 0xFFFF and
// not the 16383 that applies to a bare LOF. That is why 16383 | 0x8000 passes.
void everyLnbValueTheMeterCannotHold()
{
    using Field = LnbValueOutOfRange::Field;
    struct Row {
        const char *name;
        int lnb;
        LnbSetting setting;
        // Expected reports in the order low LOF, switch frequency, high LOF, which the row with
        // three bad values pins down.
        std::vector<LnbValueOutOfRange> found;
    };
    // clang-format off
    const Row rows[] = {
        {"defaults", 2, LnbSetting{}, {}},
        {"a preset", 3, LnbSetting{"MDU5", 12977, 54321, 12647}, {}},
        {"tone AUTO on the largest LOF", 4, LnbSetting{"X", 16383 | 0x8000, 0, 0}, {}},
        {"the largest word", 2, LnbSetting{"X", 0xFFFF, 65535, 65535}, {}},
        {"a word past 16 bits", 2, LnbSetting{"X", 0x10000 | 9750, 11700, 10600},
         {{2, Field::LowLof, 0x10000 | 9750, 0, 0xFFFF}}},
        {"a negative word", 3, LnbSetting{"X", -1, 11700, 10600}, {{3, Field::LowLof, -1, 0, 0xFFFF}}},
        {"a five-digit switch frequency", 4, LnbSetting{"X", 9750, 99999, 10600},
         {{4, Field::SwitchFreq, 99999, 0, 65535}}},
        {"all three, in their order", 3, LnbSetting{"X", 70000, -5, 65536},
         {{3, Field::LowLof, 70000, 0, 0xFFFF}, {3, Field::SwitchFreq, -5, 0, 65535},
          {3, Field::HighLof, 65536, 0, 65535}}},
        // Never uploaded, so never refused.
        {"LNB 1", 1, LnbSetting{"X", 70000, 99999, 70000}, {}},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        Configuration config;
        config.lnbs[row.lnb] = row.setting;
        CHECK(lnbValuesOutOfRange(config.lnbs) == row.found);
        // LNB 1 has no place in the decoded image. Without this return the index would be 1 - 2 =
        // -1, which becomes a huge std::size_t.
        if (row.lnb == 1)
            return;
        // Listed exactly when the meter would read another number.
        const DecodedLnb got = decodeDeviceImage(buildDeviceImage(config)).lnbs[static_cast<std::size_t>(row.lnb - 2)];
        // The word 0x10000 | 9750 comes back as plain 9750 because only 16 bits are sent, and -1
        // comes back as 65535. Both differ from the setting, so both need an entry in the list.
        const bool same = got.lowLof == row.setting.LowLof && got.switchFreq == row.setting.SwitchFreq &&
                          got.highLof == row.setting.HighLof;
        CHECK_EQ(same, row.found.empty());
    });

    // Problems of several LNBs come in LNB order.
    Configuration config;
    // LNB 4 is set before LNB 2 on purpose, so that sorting by LNB can be told apart from the
    // order of assignment.
    config.lnbs[4].HighLof = 70000;
    config.lnbs[2].SwitchFreq = 99999;
    CHECK(lnbValuesOutOfRange(config.lnbs) ==
          (std::vector<LnbValueOutOfRange>{{2, Field::SwitchFreq, 99999, 0, 65535}, {4, Field::HighLof, 70000, 0, 65535}}));
}

// Each satellite name takes exactly 11 bytes, padded with spaces or cut. Satellite n therefore
// starts at (n - 1) * 11, and the slots that carry the names depend on that fixed position.
void satNameBlockIsFixedWidth()
{
    struct Row {
        const char *name;
        std::string name1;
        // The first 11 bytes expected in the block. In the row with high bytes, 8 characters are
        // followed by 3 spaces; each is one byte, so the width counts bytes of a single-byte
        // encoding. A hex escape in such a literal runs on through any hex digits, and R and a
        // space end it here.
        std::string field1;
    };
    // clang-format off
    const Row rows[] = {
        {"short name padded", "TURKSAT", "TURKSAT    "},
        {"empty name is eleven spaces", "", std::string(11, ' ')},
        {"exactly eleven", "HOT BIRD 13", "HOT BIRD 13"},
        {"twelve characters cut", "ASTRA 19.2EX", "ASTRA 19.2E"},
        {"high bytes kept", "T\xDCRKSAT\xFE", "T\xDCRKSAT\xFE   "},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        Configuration config;
        config.satNames[1] = row.name1;
        // This name is exactly 11 characters long and sits in the last field, at 7 * 11 = 77, so a
        // shift of even one byte by the first name would be seen there.
        config.satNames[8] = "EUTELSAT 7A";
        const std::string block = SatNameBlock(config.satNames);
        CHECK_EQ(block.size(), std::size_t(88));
        CHECK_EQ(block.substr(0, 11), row.field1);
        // A long first name must not move any later name.
        CHECK_EQ(block.substr(11, 11), std::string("TURKSAT    "));
        CHECK_EQ(block.substr(77, 11), std::string("EUTELSAT 7A"));
        CHECK_EQ(config.satNames[1], row.name1);  // the model keeps the whole name
    });
}

// LNB names are 7 characters wide, and only LNBs 2 to 4 are included. Three names make 21
// characters, and one more space brings them to 22, so that they can be split into 11
// two-character words.
void lnbNameBlockIsFixedWidth()
{
    LnbSettings lnbs;
    lnbs[1].Name = "IGNORED";
    // An empty name still takes its 7 spaces; otherwise the names of LNBs 3 and 4 would move
    // forward.
    lnbs[2].Name = "";
    lnbs[3].Name = "UNIVERSAL";
    lnbs[4].Name = "MDU5";
    CHECK_EQ(LnbNameBlock(lnbs), std::string("       UNIVERSMDU5    "));
    CHECK_EQ(LnbNameBlock(LnbSettings{}), std::string("UNIVERSUNIVERSUNIVERS "));
}

// The block is 20 words: low LOF, switch frequency and high LOF for LNBs 2, 3 and 4, then 11 words
// of names with the first character in the high byte. As names are 7 wide, the second starts in
// the middle of a word, so C ends up in the low byte beside the last space of the first name.
void lnbOutBlock()
{
    LnbSettings lnbs;
    lnbs[2] = LnbSetting{"AB", 9750 | 0x8000, 11700, 10600};
    lnbs[3] = LnbSetting{"CD", 12977, 54321, 12647};
    // The high LOF 0x12345 needs more than 16 bits. The block is expected to keep it whole, as the
    // cut comes later, when a slot is built.
    lnbs[4] = LnbSetting{"EF", 5150, 0, 0x12345};
    const LnbOutBlock block = buildLnbOutBlock(lnbs);
    const std::vector<std::int32_t> expected{9750 | 0x8000,
                                             11700,
                                             10600,
                                             12977,
                                             54321,
                                             12647,
                                             5150,
                                             0,
                                             0x12345,
                                             'A' * 256 + 'B',
                                             ' ' * 256 + ' ',
                                             ' ' * 256 + ' ',
                                             ' ' * 256 + 'C',
                                             'D' * 256 + ' ',
                                             ' ' * 256 + ' ',
                                             ' ' * 256 + ' ',
                                             'E' * 256 + 'F',
                                             ' ' * 256 + ' ',
                                             ' ' * 256 + ' ',
                                             ' ' * 256 + ' '};
    CHECK_EQ(std::vector<std::int32_t>(block.begin(), block.end()), expected);
    // Only the low 16 bits travel: slot 58 carries LNB 4's HighLof and the first name word.
    const Slot slot = buildSlot(58, TpTable{}, std::string(88, ' '), block);
    // Slot 58 is the fifth LNB slot, and with two words to a slot it takes words 8 and 9 of the
    // block: 0x12345, sent as 23 45, and AB, sent as 41 42.
    CHECK_EQ(hex::of(slot.data(), slot.size()), "23 45 41 42");
}

// A valid reply needs the lead FA, the type 11 and a checksum that is the XOR of the six bytes
// between lead and checksum. The payload may hold anything: 11 ^ 12 ^ 34 ^ 56 ^ 78 ^ 9A = 83. An
// upload frame sent back has a correct checksum but type 10, so it must not pass as a reply.
void acknowledgement()
{
    struct Row {
        const char *name;
        const char *frame;
        bool valid;
    };
    // clang-format off
    const Row rows[] = {
        {"plain", "FA 11 00 00 00 00 00 11", true},
        {"payload ignored", "FA 11 12 34 56 78 9A 83", true},
        {"bad checksum", "FA 11 12 34 56 78 9A 84", false},
        {"checksum over payload", "FA 11 01 00 00 00 00 11", false},
        {"echo of an upload frame", "FA 10 00 2E 8F 5F 7C 92", false},
        {"wrong lead", "FB 11 00 00 00 00 00 11", false},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        const std::string bytes = hex::bytes(row.frame);
        // isAcknowledgement gets a bare pointer without a length, so each row has to spell out a
        // full frame.
        CHECK_EQ(bytes.size(), std::size_t(kFrameSize));
        CHECK_EQ(isAcknowledgement(reinterpret_cast<const std::uint8_t *>(bytes.data())), row.valid);
        // Checks the builder against both recognisers: a built reply has to be accepted as an
        // acknowledgement and must not be taken for an upload frame.
        const Frame ack = AckFrame({0x12, 0x34, 0x56, 0x78, 0x9A});
        CHECK(isAcknowledgement(ack.data()));
        CHECK(!isUploadFrame(ack.data()));
    });
}

// Compares the image with the single frames slot by slot, then decodes it. The settings mix values
// that fit with some that do not, so the decoded side shows what the meter would hold, not what
// was entered.
void imageRoundTrip()
{
    Configuration config;
    config.satNames[3] = "ASTRA 19.2E EXTRA";
    config.satNames[5] = "";
    config.tpTable[8][4] = Transponder{12345, "H", 27500};
    // Both numbers are too large on purpose. They come back as 40000 & 0x7FFF = 7232 and 70000 &
    // 0xFFFF = 4464, while the polarisation survives.
    config.tpTable[1][2] = Transponder{40000, "H", 70000};
    config.lnbs[2] = LnbSetting{"MDU5", 12977, 54321, 12647};
    config.lnbs[4] = LnbSetting{"KU LONG NAME", 5150 | 0x4000, 11700, 10600};

    const DeviceImage image = buildDeviceImage(config);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // In the hex text the lead, type and address take three characters each, so the slot bytes
        // start at 9. Four bytes take 4 * 2 digits and 3 spaces, which makes 11.
        const std::string expected = frameOf(config, slot).substr(9, 11);  // the four slot bytes
        CHECK_EQ(hex::of(image.data() + slot * 4, 4), expected);
    }

    const DecodedImage decoded = decodeDeviceImage(image);
    // The longer name was cut to 11 characters. Decoding does not trim, so the shorter names below
    // keep their padding.
    CHECK_EQ(decoded.satNames[3], std::string("ASTRA 19.2E"));
    CHECK_EQ(decoded.satNames[4], std::string("TURKSAT    "));
    CHECK_EQ(decoded.satNames[5], std::string(11, ' '));
    CHECK(decoded.transponders[8][4] == (DecodedTransponder{12345, true, 27500}));
    CHECK(decoded.transponders[1][2] == (DecodedTransponder{40000 & 0x7FFF, true, 70000 & 0xFFFF}));
    CHECK(decoded.transponders[1][1] == (DecodedTransponder{11919, false, 24444}));
    // Index 0 is LNB 2. The low LOF comes back as the raw word with its mode bits, as the 5150 |
    // 0x4000 of LNB 4 shows, and names come back 7 characters wide.
    CHECK(decoded.lnbs[0] == (DecodedLnb{12977, 54321, 12647, "MDU5   "}));
    CHECK(decoded.lnbs[1] == (DecodedLnb{9750, 11700, 10600, "UNIVERS"}));
    CHECK(decoded.lnbs[2] == (DecodedLnb{5150 | 0x4000, 11700, 10600, "KU LONG"}));
}

}  // namespace

// A test runs only if it is listed here; a new function also needs its row. The runner gets the
// command line, and its result becomes the exit code.
int main(int argc, char **argv)
{
    // clang-format off
    const check::Test tests[] = {
        {"workedExample", workedExample},
        {"defaultImage", defaultImage},
        {"transponderPacking", transponderPacking},
        {"valuesTheMeterCannotHold", valuesTheMeterCannotHold},
        {"lnbValuesTheMeterCannotHold", lnbValuesTheMeterCannotHold},
        {"everyValueTheMeterCannotHold", everyValueTheMeterCannotHold},
        {"everyLnbValueTheMeterCannotHold", everyLnbValueTheMeterCannotHold},
        {"satNameBlockIsFixedWidth", satNameBlockIsFixedWidth},
        {"lnbNameBlockIsFixedWidth", lnbNameBlockIsFixedWidth},
        {"lnbOutBlock", lnbOutBlock},
        {"acknowledgement", acknowledgement},
        {"imageRoundTrip", imageRoundTrip},
    };
    // clang-format on
    return check::runAll(tests, argc, argv);
}
