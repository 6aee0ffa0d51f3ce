// The transponder-list reader on any bytes. Each refusal names a line of the
// text and a row that was read; the rows taken and refused add up; what it
// read into the defaults is what the meter can hold and the grid can show;
// and that configuration, written as a list with any separator and either
// header, reads back whole into the defaults, and into itself changes
// nothing.

#include "engine/image.h"
#include "lists/transponderlist.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace {

void expect(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "transponderlist: expected %s\n", what);
        std::abort();
    }
}

int lineCount(std::string_view text)
{
    int lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++lines;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const engine::Configuration defaults;
    const lists::ImportResult result = lists::importList(bytes, defaults);

    if (result.fileRefused) {
        expect(result.rows == 0 && result.refused.empty() && result.changes.empty(), "nothing of a refused file");
        expect(result.config == defaults, "a refused file to change nothing");
    }
    std::set<int> refusedLines;
    for (const lists::Refusal &refusal : result.refused) {
        expect(refusal.line >= 2 && refusal.line <= lineCount(bytes), "a refusal on a line of the text");
        refusedLines.insert(refusal.line);
    }
    expect(result.rowsTaken + static_cast<int>(refusedLines.size()) == result.rows, "rows taken and refused to add up");
    expect(engine::valuesOutOfRange(result.config.tpTable).empty(), "values the meter holds");
    for (int s = 1; s <= engine::kSatelliteCount; ++s)
        expect(result.config.satNames[s].size() <= static_cast<std::size_t>(lists::kMaxNameLength),
               "names the grid takes");

    const char separator = ",;\t"[size % 3];
    const auto language = size % 2 ? lists::HeaderLanguage::Turkish : lists::HeaderLanguage::English;
    const std::string list = lists::exportList(result.config, separator, language);
    const lists::ImportResult again = lists::importList(list, defaults);
    expect(again.refused.empty() && !again.fileRefused && again.rowsTaken == 32, "the list written to read back whole");
    expect(again.config == result.config, "the list written to read back as the configuration");
    expect(lists::importList(list, result.config).changes.empty(), "the list read into itself to change nothing");
    return 0;
}
