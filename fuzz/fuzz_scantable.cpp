// The transponder-table reader on any bytes. What it keeps must be whole
// transponders, each where a block opens (found again here by a plain second
// reading of the lines); its problems are counted; the four it chooses are
// distinct ones the meter can hold, as many as there are to choose from, in
// frequency order. The first line also goes through the file-name rule: a
// satellite it gives has a meter name of at most 11 printable characters
// ending in its position, taken from the start of its name with no part of a
// number, and is found by its own name and position.

#include "engine/image.h"
#include "scantables/choice.h"
#include "scantables/scantable.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what, long long got, long long expected)
{
    std::fprintf(stderr, "scantable: %s: got %lld, expected %lld\n", what, got, expected);
    std::abort();
}

void expect(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "scantable: expected %s\n", what);
        std::abort();
    }
}

// The lines that open a block, counted from 1, with LF, CR LF and CR as line
// ends: the first character other than a blank or a tab is '['.
std::vector<int> blockLines(std::string_view text)
{
    std::vector<int> lines;
    int number = 1;
    bool atStart = true;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && index + 1 < text.size() && text[index + 1] == '\n')
                ++index;
            ++number;
            atStart = true;
        } else if (atStart && c == '[') {
            lines.push_back(number);
            atStart = false;
        } else if (c != ' ' && c != '\t' && c != '\v' && c != '\f') {
            atStart = false;
        }
    }
    return lines;
}

void checkTable(std::string_view text)
{
    const scantables::Table table = scantables::parseTable(text);
    expect(table.problems.size() <= scantables::kMaxProblemsKept, "at most the kept number of problems");
    expect(table.problemCount >= table.problems.size(), "every kept problem counted");

    const std::vector<int> blocks = blockLines(text);
    if (table.transponders.size() > blocks.size())
        fail("transponders against blocks", static_cast<long long>(table.transponders.size()),
             static_cast<long long>(blocks.size()));
    int previous = 0;
    for (const scantables::Transponder &tp : table.transponders) {
        expect(tp.line > previous, "transponders in the order of their lines");
        previous = tp.line;
        expect(std::binary_search(blocks.begin(), blocks.end(), tp.line), "a transponder where a block opens");
        // Below 100000 a number is megahertz, kept as kilohertz.
        expect(tp.frequencyKHz >= 100000 ? tp.frequencyKHz < 1000000000000LL
                                         : tp.frequencyKHz >= 1000 && tp.frequencyKHz % 1000 == 0,
               "a frequency in range");
        expect(tp.symbolRate > 0 && tp.symbolRate < 1000000000000LL, "a symbol rate in range");
        expect(tp.system.size() <= 16, "a system of at most 16 characters");
        for (const char c : tp.system)
            expect((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_', "a system in upper case");
    }

    const std::vector<std::size_t> four = scantables::pickFour(table.transponders);
    std::set<std::pair<std::int32_t, std::string>> choosable;
    for (const scantables::Transponder &tp : table.transponders) {
        if (scantables::meterCanHold(tp))
            choosable.insert({scantables::frequencyMHz(tp), scantables::meterPolarisation(tp.polarisation)});
    }
    const std::size_t expectedCount = std::min<std::size_t>(4, choosable.size());
    if (four.size() != expectedCount)
        fail("transponders chosen", static_cast<long long>(four.size()), static_cast<long long>(expectedCount));
    std::set<std::pair<std::int32_t, std::string>> chosen;
    for (std::size_t n = 0; n < four.size(); ++n) {
        expect(four[n] < table.transponders.size(), "a chosen index inside the table");
        const scantables::Transponder &tp = table.transponders[four[n]];
        expect(scantables::meterCanHold(tp), "a chosen transponder the meter holds");
        if (n > 0)
            expect(table.transponders[four[n - 1]].frequencyKHz <= tp.frequencyKHz, "the four in frequency order");
        const engine::Transponder meter = scantables::toMeter(tp);
        expect(meter.Frequency >= 1 && meter.Frequency <= 0x7FFF, "a frequency of 15 bits");
        expect(meter.SymbolRate >= 1 && meter.SymbolRate <= 0xFFFF, "a symbol rate of 16 bits");
        expect(meter.Polarisation == "H" || meter.Polarisation == "V", "H or V");
        expect(chosen.insert({meter.Frequency, meter.Polarisation}).second, "no frequency and letter twice");
    }
}

void checkFileName(std::string_view text)
{
    const std::string_view firstLine = text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
    const std::optional<scantables::Satellite> satellite = scantables::satelliteFromFileName(firstLine);
    if (!satellite)
        return;
    expect(satellite->position >= -18000 && satellite->position <= 18000, "a position within 180 degrees");
    expect(!satellite->name.empty(), "a name before the position");
    const std::string name = scantables::meterName(*satellite);
    const std::string position = satellite->shortPosition();
    if (name.size() > engine::kSatNameWidth)
        fail("meter name length", static_cast<long long>(name.size()), static_cast<long long>(engine::kSatNameWidth));
    for (const char c : name)
        expect(c >= 0x20 && c < 0x7F && !(c >= 'a' && c <= 'z'), "a meter name of printable upper-case ASCII");
    expect(name.ends_with(position), "a meter name ending in the position");
    // Its name part is the start of the file's name, hyphens and blanks left
    // out, and ends where a number of it ends, if in one.
    const auto shortened = [](std::string_view text) {
        std::string result;
        for (const char c : text) {
            if (c >= 0x20 && c < 0x7F && c != '-' && c != ' ')
                result += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        return result;
    };
    const std::string whole = shortened(satellite->name);
    const std::string kept = shortened(std::string_view(name).substr(0, name.size() - position.size()));
    expect(whole.starts_with(kept), "a meter name from the start of the file's name");
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    expect(kept.empty() || kept.size() == whole.size() || !isDigit(kept.back()) || !isDigit(whole[kept.size()]),
           "no part of a number in a meter name");
    expect(scantables::matchesFilter(*satellite, ""), "an empty filter to match");
    expect(scantables::matchesFilter(*satellite, position), "the position to match");
    expect(scantables::matchesFilter(*satellite, satellite->positionAsWritten), "the position as written to match");
    expect(scantables::matchesFilter(*satellite, satellite->name), "the satellite's own name to match");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    checkTable(text);
    checkFileName(text);
    return 0;
}
