// The INI text rules on text alone: how lines are read, where sections are,
// and the edits that set and remove one key.

#include "settings/inirules.h"
#include "tests/support/check.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace settings::ini;

// The rows give a line's kind as text, so the kind that classify returns is turned into the same
// words before the two are compared.
std::string kindName(Line::Kind kind)
{
    switch (kind) {
    case Line::Kind::Section: return "section";
    case Line::Kind::Key: return "key";
    case Line::Kind::Other: return "other";
    }
    // Reached only for a value outside the three kinds. No row expects "?", so such a value fails
    // its row instead of passing as "other".
    return "?";
}

// The section as ProfileFile finds it: the first section line of that name.
std::optional<SectionSpan> sectionOf(std::string_view text, std::size_t first, std::string_view name)
{
    // Holds the offset of each section line in text order, whatever its name, because the line
    // after the wanted one is needed to know where the section ends.
    std::deque<std::size_t> sections;
    findSectionLines(text, 0, text.size(), first, sections);
    // The wanted name is lowered once, ahead of the loop, so that SAT finds a line reading [sat].
    std::string lowered(name);
    for (char &c : lowered)
        c = ascii::lower(c);
    // The test of the name does not depend on i: for a name that no section can have, the loop
    // ends before its first pass and the result is empty. That is how "a]b" finds nothing, even in
    // a text with the line [a]b].
    for (std::size_t i = 0; isPossibleSectionName(name) && i < sections.size(); ++i) {
        // The span runs from the section's own line to the next section line of any name, or to
        // the end of the text. In "[S]\nA=1\n[T]\nK=2\n" the section lines are at 0 and 8, so S is
        // {0, 8} and the key K, at 12, is outside it. The return at the first match makes later
        // sections of the same name invisible.
        if (isSectionNamed(text, sections[i], lowered))
            return SectionSpan{sections[i], i + 1 < sections.size() ? sections[i + 1] : text.size()};
    }
    return std::nullopt;
}

// Checks one line at a time, without the cursor that finds lines in a text. Name and value are
// expected without the blanks around them, and both are empty for a line that is neither section
// nor key.
void classifiesLines()
{
    struct Row {
        const char *name;
        std::string_view line;
        std::string kind;
        std::string_view lineName;
        std::string_view value;
    };
    // clang-format off
    const Row rows[] = {
        {"key with blanks", "  Name \t=  two words \t", "key", "Name", "two words"},
        {"key with empty value", "K=", "key", "K", ""},
        {"quotes are kept", "K = ' a '", "key", "K", "' a '"},
        {"second equals sign in value", "K=a=b", "key", "K", "a=b"},
        {"comment", "  ; K=1", "other", "", ""},
        {"no equals sign", "just words", "other", "", ""},
        {"blank line", " \t ", "other", "", ""},
        {"section", " [ Sat 1 ] ; note", "section", "Sat 1", ""},
        {"section without closing bracket", "[Sat", "section", "Sat", ""},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        // The offsets are the line's begin, the end of its content and the end including its
        // break. The rows hold no break, so the last two are the same.
        const Line line = classify(row.line, 0, row.line.size(), row.line.size());
        CHECK_EQ(kindName(line.kind), row.kind);
        CHECK_EQ(std::string(line.name), std::string(row.lineName));
        // Quotes are still part of the value at this stage; unquote drops them in a separate step.
        // So "K = ' a '" gives the value with both quotes and the blanks inside them.
        CHECK_EQ(std::string(line.value), std::string(row.value));
    });
}

// Walks a text to its end and collects what the cursor calls a line. CR LF counts as one break,
// while a lone CR or a lone LF is a break of its own.
void splitsLines()
{
    struct Row {
        const char *name;
        std::string_view text;
        std::vector<std::string> lines;  // each line with its break
    };
    // clang-format off
    const Row rows[] = {
        {"every kind of break", "a\r\nb\nc\rd", {"a\r\n", "b\n", "c\r", "d"}},
        {"empty lines", "\n\r\n\r", {"\n", "\r\n", "\r"}},
        {"LF CR is two breaks", "a\n\rb", {"a\n", "\r", "b"}},
        {"CR at the end", "a\r", {"a\r"}},
        {"empty text", "", {}},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        std::vector<std::string> lines;
        LineCursor cursor(row.text, 0);
        // Filled by each call of next. For "a\r\nb\n" the first line gives 0, 1 and 3, the second
        // 3, 4 and 5: contentEnd is where the break starts, and end is where the next line begins.
        std::size_t begin = 0, contentEnd = 0, end = 0;
        // A break at the end of the text does not start another, empty line: "a\r" gives one line,
        // and an empty text gives none.
        while (cursor.next(begin, contentEnd, end)) {
            CHECK(begin <= contentEnd && contentEnd <= end);
            // The content must stop before the whole break. If it stopped between CR and LF, the
            // CR would end up in the line's value.
            CHECK(row.text.substr(begin, contentEnd - begin).find_first_of("\r\n") == std::string_view::npos);
            lines.emplace_back(row.text.substr(begin, end - begin));
        }
        CHECK_EQ(lines, row.lines);
    });
}

void findsSectionLines()
{
    struct Row {
        const char *name;
        std::string_view text;
        // Tells whether the text was converted from UTF-16. Only when it was not do the bytes EF
        // BB BF at the start count as a mark to skip; otherwise they are characters ahead of the
        // bracket, and the line is no section.
        bool fromUtf16;
        // Offsets of the lines, not of their brackets: in the first row "  [B]" is listed as 5,
        // although its bracket is at 7.
        std::vector<std::size_t> sections;
    };
    // clang-format off
    const Row rows[] = {
        {"at line starts only", "[A]\r\n  [B]\nx=[C]\r\t[D]", false, {0, 5, 17}},
        {"after a UTF-8 mark", "\xEF\xBB\xBF [A]\n", false, {3}},
        {"a text from UTF-16 keeps those bytes", "\xEF\xBB\xBF[A]\n", true, {}},
        {"none", "; [A]\nK=[B]", false, {}},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        std::deque<std::size_t> found;
        const std::size_t first = firstLine(row.text, row.fromUtf16);
        // In two pieces, as a file is read, cut inside the text.
        const std::size_t cut = row.text.size() / 2;
        // Each call appends to the same deque, and a line that straddles the cut must be found
        // exactly once. In the row with the UTF-8 mark the text has 8 bytes, so the cut at 4 falls
        // between the blank at 3, where the line starts, and its bracket; the expected result is
        // still the single offset 3.
        findSectionLines(row.text, 0, cut, first, found);
        findSectionLines(row.text, cut, row.text.size(), first, found);
        CHECK_EQ(std::vector<std::size_t>(found.begin(), found.end()), row.sections);
    });
}

void readsValues()
{
    struct Row {
        const char *name;
        std::string_view text;
        std::string_view section;
        std::string_view key;
        // Nothing means that no such key was found, which differs from a key with an empty value.
        std::optional<std::string> value;
    };
    // clang-format off
    const Row rows[] = {
        {"names without case", "[sat]\r\nname=Astra\r\n", "SAT", "NAME", "Astra"},
        {"one pair of quotes dropped", "[S]\r\nK = \" a \" \r\n", "S", "K", " a "},
        {"unmatched quotes kept", "[S]\r\nK='a\"\r\n", "S", "K", "'a\""},
        {"first of two keys", "[S]\nK=1\nK=2\n", "S", "K", "1"},
        {"first of two sections", "[S]\nK=1\n[S]\nK=2\n", "S", "K", "1"},
        {"key of the next section", "[S]\nA=1\n[T]\nK=2\n", "S", "K", std::nullopt},
        {"commented key", "[S]\n;K=1\n", "S", "K", std::nullopt},
        {"missing section", "[S]\nK=1\n", "T", "K", std::nullopt},
        {"name with a bracket", "[a]b]\nK=1\n", "a]b", "K", std::nullopt},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        // Reading takes two steps: find the section's span, then look for the key inside it. A
        // missing section and a missing key both leave the value empty.
        const std::optional<SectionSpan> span = sectionOf(row.text, firstLine(row.text, false), row.section);
        std::optional<std::string> value;
        if (span) {
            // The value comes back trimmed and with one matching pair of quotes dropped, so the
            // blanks inside the quotes of K = " a " survive.
            if (const std::optional<std::string_view> found = findValue(row.text, *span, row.key))
                value = std::string(*found);
        }
        CHECK_EQ(value, row.value);
    });
}

// Applies each planned edit to a copy of the text and compares the whole result, so a change to
// any byte outside the edited line fails the row too.
void plansEdits()
{
    struct Row {
        const char *name;
        std::string_view text;
        std::string_view section;
        std::string_view key;
        // The value as the caller wants it read back. It is cut at a line break, as the rest would
        // otherwise become a line of its own: "2\nX=3" writes A=2 and no key X.
        std::string_view value;
        std::optional<std::string> after;  // nothing: no edit
    };
    // clang-format off
    const Row rows[] = {
        {"changed value keeps the name's spelling", "[S]\r\n  key = 1 \r\n", "S", "KEY", "2", "[S]\r\nkey=2\r\n"},
        {"LF kept", "[S]\nK=1\nL=1\n", "S", "K", "2", "[S]\nK=2\nL=1\n"},
        {"unchanged value", "[S]\r\nK=' v '\r\n", "S", "K", " v ", std::nullopt},
        {"new key after the last key", "[S]\r\nA=1\r\n\r\n; c\r\n[T]\r\n", "S", "B", "2",
         "[S]\r\nA=1\r\nB=2\r\n\r\n; c\r\n[T]\r\n"},
        {"new key in an empty section", "[S]\n[T]\n", "S", "B", "2", "[S]\nB=2\r\n[T]\n"},
        {"new key after a last line without break", "[S]\r\nA=1", "S", "B", "2", "[S]\r\nA=1\r\nB=2\r\n"},
        {"new section after a last line without break", "[S]\nA=1", "T", "B", "2", "[S]\nA=1\r\n[T]\r\nB=2\r\n"},
        {"new section in an empty text", "", "T", "B", "2", "[T]\r\nB=2\r\n"},
        {"new section after a lone UTF-8 mark", "\xEF\xBB\xBF", "T", "B", "2", "\xEF\xBB\xBF[T]\r\nB=2\r\n"},
        {"value cut at its line break", "[S]\r\nA=1\r\n", "S", "A", "2\nX=3", "[S]\r\nA=2\r\n"},
        {"only the first section", "[S]\r\nA=1\r\n[s]\r\nA=5\r\n", "S", "A", "1", std::nullopt},
        {"key of another section", "[S]\r\n[T]\r\nA=1\r\n", "S", "A", "2", "[S]\r\nA=2\r\n[T]\r\nA=1\r\n"},
        {"leading blank kept in quotes", "[S]\r\nA=1\r\n", "S", "A", " ASTRA", "[S]\r\nA=\" ASTRA\"\r\n"},
        {"quotes kept in quotes", "[S]\r\nA=1\r\n", "S", "A", "'ASTRA'", "[S]\r\nA=\"'ASTRA'\"\r\n"},
        {"new key in quotes", "[S]\r\n", "S", "B", "\"x\"", "[S]\r\nB=\"\"x\"\"\r\n"},
        {"new section with a key in quotes", "", "T", "B", " ", "[T]\r\nB=\" \"\r\n"},
        {"a value the line holds already", "[S]\r\nA=ASTRA\r\n", "S", "A", "\"ASTRA\"",
         "[S]\r\nA=\"\"ASTRA\"\"\r\n"},
        {"a quoted value read as the value", "[S]\r\nA=\" x\"\r\n", "S", "A", " x", std::nullopt},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        const std::size_t first = firstLine(row.text, false);
        // The section's name is passed along with its span because the span is empty when the
        // section is missing, and the edit must then write the section line as well as the key.
        const std::optional<Edit> edit =
            planEdit(row.text, first, sectionOf(row.text, first, row.section), row.section, row.key, row.value);
        std::optional<std::string> after;
        if (edit) {
            // begin may equal end, which makes the edit a pure insertion.
            CHECK(edit->begin <= edit->end && edit->end <= row.text.size());
            after = std::string(row.text);
            after->replace(edit->begin, edit->end - edit->begin, edit->replacement);
            // Where it is set, newSection is an offset into the edited text, not the old one.
            // Adding T to "[S]\nA=1" first ends the last line with CR LF, so [T] starts at 9 while
            // the old text ended at 7. The 2 added to the name's size is for the brackets.
            if (edit->newSection)
                CHECK_EQ(after->substr(*edit->newSection, row.section.size() + 2),
                         "[" + std::string(row.section) + "]");
        }
        CHECK_EQ(after, row.after);
        // The offset taken from the old text still fits the edited one, since an edit leaves a
        // leading mark where it was.
        if (after)
            CHECK(sectionOf(*after, first, row.section).has_value());
    });
}

// The table fixes the exact text written for a value; the loops after it check only that values
// survive the round trip, over many more combinations.
void writesValuesToReadBack()
{
    struct Row {
        const char *name;
        std::string_view value;
        std::string_view text;
    };
    // clang-format off
    const Row rows[] = {
        {"plain", "ASTRA", "ASTRA"},
        {"empty", "", ""},
        {"blank inside", "two words", "two words"},
        {"quote inside", "a\"b", "a\"b"},
        {"a lone quote", "\"", "\""},
        {"a lone single quote", "'", "'"},
        {"quote at one end only", "'ASTRA", "'ASTRA"},
        {"unmatched quotes", "'a\"", "'a\""},
        {"leading blank", " ASTRA", "\" ASTRA\""},
        {"trailing tab", "ASTRA\t", "\"ASTRA\t\""},
        {"only blanks", "   ", "\"   \""},
        {"single quotes around", "'ASTRA'", "\"'ASTRA'\""},
        {"double quotes around", "\"ASTRA\"", "\"\"ASTRA\"\""},
        {"two single quotes", "''", "\"''\""},
        {"quotes inside and around", "\"a\"b\"", "\"\"a\"b\"\""},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        // Quotes are added only where reading would otherwise change the value: for blanks at an
        // end, or for a matching pair of quotes around it. A lone or unmatched quote is written
        // bare.
        CHECK_EQ(valueText(row.value), std::string(row.text));
        // Reading drops one pair of quotes only, so a value that has its own pair is written with
        // two and comes back with one.
        CHECK_EQ(std::string(readValue(valueText(row.value))), std::string(row.value));
    });

    // Every value a line can hold reads back as itself: each of these
    // awkward pieces, alone and between or around others.
    const std::vector<std::string> pieces{"", " ", "\t", "'", "\"", "''", "\"\"", "a", " a ", "=", ";", "[x]"};
    // Twelve pieces in three places give 1728 values. The empty piece brings in the single pieces
    // and the pairs as well.
    for (const std::string &a : pieces) {
        for (const std::string &b : pieces) {
            for (const std::string &c : pieces) {
                const std::string value = a + b + c;
                const std::string written = valueText(value);
                CHECK_EQ(std::string(readValue(written)), value);
                // What reads back unchanged is written as it is.
                if (readValue(value) == value)
                    CHECK_EQ(written, value);
                // Read from a whole line, as a file holds it.
                const std::string line = "K=" + written;
                // A whole line adds risks that the value alone does not have: the value "=" makes
                // the line "K==", which must split at its first equals sign, and blanks at the
                // line's end are trimmed unless quotes protect them.
                CHECK_EQ(std::string(unquote(classify(line, 0, line.size(), line.size()).value)), value);
            }
        }
    }

    // A value longer than a read returns is written as it is.
    const std::string longValue = " " + std::string(kMaxValueLength, 'a');
    // The blank and kMaxValueLength letters are one character over the limit, so the value gets no
    // quotes despite its leading blank.
    CHECK_EQ(valueText(longValue), longValue);
    // Exactly at the limit, the value is still quoted: the limit applies to the value without the
    // two quotes added around it.
    const std::string longest = " " + std::string(kMaxValueLength - 1, 'a');
    CHECK_EQ(valueText(longest), "\"" + longest + "\"");
}

// A removal takes out one line and nothing around it: comments, blank lines and the section line
// stay, even when the section is left without keys.
void plansRemovals()
{
    struct Row {
        const char *name;
        std::string_view text;
        std::string_view section;
        std::string_view key;
        std::optional<std::string> after;  // nothing: no edit
    };
    // clang-format off
    const Row rows[] = {
        {"key in the middle", "[S]\r\nA=1\r\nK=2\r\nB=3\r\n", "S", "K", "[S]\r\nA=1\r\nB=3\r\n"},
        {"LF lines, name in another case", "[s]\nA=1\n  k = 2 \nB=3\n", "S", "K", "[s]\nA=1\nB=3\n"},
        {"CR lines", "[S]\rK=1\rB=2\r", "S", "K", "[S]\rB=2\r"},
        {"last line without a break", "[S]\r\nA=1\r\nK=2", "S", "K", "[S]\r\nA=1\r\n"},
        {"blank lines and comments around it stay", "[S]\r\n; note\r\n\r\nK=1\r\n\r\n[T]\r\n", "S", "K",
         "[S]\r\n; note\r\n\r\n\r\n[T]\r\n"},
        {"the section line stays", "[S]\r\nK=1\r\n[T]\r\nK=2\r\n", "S", "K", "[S]\r\n[T]\r\nK=2\r\n"},
        {"after a UTF-8 mark", "\xEF\xBB\xBF[S]\r\nK=\r\n", "S", "K", "\xEF\xBB\xBF[S]\r\n"},
        {"the first of two keys of the same name", "[S]\r\nK=1\r\nk=2\r\n", "S", "K", "[S]\r\nk=2\r\n"},
        {"only in the first section of that name", "[S]\r\nK=1\r\n[s]\r\nK=2\r\n", "S", "K",
         "[S]\r\n[s]\r\nK=2\r\n"},
        {"key missing", "[S]\r\nA=1\r\n;K=1\r\n", "S", "K", std::nullopt},
        {"key of the next section", "[S]\r\nA=1\r\n[T]\r\nK=1\r\n", "S", "K", std::nullopt},
        {"key of a later section of that name", "[S]\r\nA=1\r\n[s]\r\nK=1\r\n", "S", "K", std::nullopt},
        {"section missing", "[T]\r\nK=1\r\n", "S", "K", std::nullopt},
        {"empty text", "", "S", "K", std::nullopt},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        const std::size_t first = firstLine(row.text, false);
        const std::optional<SectionSpan> span = sectionOf(row.text, first, row.section);
        // Takes the span as an optional, so a missing section simply gives no edit.
        const std::optional<Edit> edit = planRemoval(row.text, span, row.key);
        std::optional<std::string> after;
        if (edit) {
            // Unlike an edit that sets a key, a removal must cover at least one byte.
            CHECK(edit->begin < edit->end && edit->end <= row.text.size());
            CHECK(edit->replacement.empty() && !edit->newSection);
            // The line that goes is the one findValue reads the key from.
            const std::string_view removed = row.text.substr(edit->begin, edit->end - edit->begin);
            // A last line without a break has neither CR nor LF, and the search then returns npos;
            // the minimum turns that into the line's length. "K=2\r\n" gives 3 of 5 bytes, "K=2"
            // gives 3 of 3.
            const std::size_t contentEnd = std::min(removed.find_first_of("\r\n"), removed.size());
            const Line line = classify(removed, 0, contentEnd, removed.size());
            CHECK(sameName(line.name, row.key));
            // Compared against the text before the removal. findValue returns the value without
            // its quotes, so the one classified here must be unquoted first. With K=1 followed by
            // k=2, both sides must be 1.
            CHECK_EQ(std::optional(unquote(line.value)), findValue(row.text, *span, row.key));
            after = std::string(row.text);
            // The line's own break goes with it, or an empty line would be left behind. When the
            // last line has no break, the one before it keeps its own: "A=1\r\nK=2" becomes
            // "A=1\r\n".
            after->erase(edit->begin, edit->end - edit->begin);
        }
        CHECK_EQ(after, row.after);
    });
}

}  // namespace

// A test runs only if it is listed in this table, and the result of runAll becomes the exit code
// of the program.
int main(int argc, char **argv)
{
    // clang-format off
    const check::Test tests[] = {
        {"classifiesLines", classifiesLines}, {"splitsLines", splitsLines},
        {"findsSectionLines", findsSectionLines}, {"readsValues", readsValues},
        {"plansEdits", plansEdits}, {"writesValuesToReadBack", writesValuesToReadBack},
        {"plansRemovals", plansRemovals},
    };
    // clang-format on
    return check::runAll(tests, argc, argv);
}
