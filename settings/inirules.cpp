/*
 * Turns INI text into lines, names and values, and works out which bytes a change must replace
 * without changing the text itself. findSectionLines yields the offsets that isSectionNamed tests
 * and that bound a SectionSpan; findValue, planEdit and planRemoval then walk such a span with a
 * LineCursor, which has classify split each line. Those three all settle on the first key line
 * whose name matches, so a read, a change and a removal agree when a key is repeated. Names and
 * values in a Line are views into the text and last only as long as it does.
 */
#include "settings/inirules.h"

#include "text/ascii.h"

#include <algorithm>

namespace settings::ini {

std::string_view trimBlanks(std::string_view text)
{
    return ascii::trimmed(text, isBlank);
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii::lower(a[i]) != ascii::lower(b[i]))
            return false;
    }
    return true;
}

std::string_view unquote(std::string_view value)
{
    // The size test keeps a lone quote character from counting as both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string_view readValue(std::string_view text)
{
    return unquote(trimBlanks(text));
}

std::string valueText(std::string_view value)
{
    // For example, a value that is itself "a" in quotes would read back as a bare a, so it gets a
    // second pair, of which unquote takes off just the outer one.
    if (value.size() > kMaxValueLength || readValue(value) == value)
        return std::string(value);
    std::string text;
    text.reserve(value.size() + 2);
    text.append("\"").append(value).append("\"");
    return text;
}

Line classify(std::string_view text, std::size_t begin, std::size_t contentEnd, std::size_t end)
{
    Line line{begin, contentEnd, end, Line::Kind::Other, {}, {}};
    const std::string_view content = trimBlanks(text.substr(begin, contentEnd - begin));
    // Only a semicolon starts a comment: a line such as #a=1 is a key named #a.
    if (content.empty() || content.front() == ';')
        return line;
    if (content.front() == '[') {
        const std::string_view inside = content.substr(1);
        line.kind = Line::Kind::Section;
        // Without a closing bracket find gives npos and the rest of the line is the name; text
        // after the first "]" is ignored.
        line.name = trimBlanks(inside.substr(0, inside.find(']')));
        return line;
    }
    // The first "=" splits the line, so a=b=c has the value b=c.
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos)
        return line;
    line.kind = Line::Kind::Key;
    line.name = trimBlanks(content.substr(0, equals));
    line.value = trimBlanks(content.substr(equals + 1));
    return line;
}

std::size_t firstLine(std::string_view text, bool fromUtf16)
{
    return !fromUtf16 && text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
}

void findSectionLines(std::string_view text, std::size_t from, std::size_t to, std::size_t first,
                      std::deque<std::size_t> &sections)
{
    const char *const data = text.data();
    std::size_t at = std::max(from, first);
    while (at < to) {
        const void *found = std::memchr(data + at, '[', to - at);
        if (!found)
            break;
        const auto bracket = static_cast<std::size_t>(static_cast<const char *>(found) - data);
        std::size_t begin = bracket;
        // The walk back may go below from, so blanks that came with an earlier piece still count,
        // but it stops at first and so never enters a byte-order mark. In "x=[1]" it halts at once
        // on "=", and no section is added.
        while (begin > first && isBlank(data[begin - 1]))
            --begin;
        if (begin == first || data[begin - 1] == '\r' || data[begin - 1] == '\n')
            sections.push_back(begin);
        at = bracket + 1;
    }
}

bool isPossibleSectionName(std::string_view name)
{
    // classify ends a name at the first "]" and trims its blanks, so a name breaking these rules
    // would never be found again once written.
    return name.find_first_of("]\r\n") == std::string_view::npos &&
           (name.empty() || (!isBlank(name.front()) && !isBlank(name.back())));
}

bool isSectionNamed(std::string_view text, std::size_t begin, std::string_view lowered)
{
    const char *at = text.data() + begin;
    const char *const end = text.data() + text.size();
    // No end test is needed as long as begin comes from findSectionLines, which guarantees a
    // bracket after the blanks.
    while (isBlank(*at))
        ++at;
    ++at;  // the bracket
    while (at < end && isBlank(*at))
        ++at;
    for (const char c : lowered) {
        if (at == end || ascii::lower(*at) != c)
            return false;
        ++at;
    }
    while (at < end && isBlank(*at))
        ++at;
    // The name must end here too: looking for "a", both [ab] and [a b] stop at the b and fail.
    return at == end || *at == ']' || *at == '\r' || *at == '\n';
}

std::optional<std::string_view> findValue(std::string_view text, SectionSpan section, std::string_view key)
{
    // Cutting the text only at its end keeps the offsets valid for the whole text while stopping
    // the cursor before the next section.
    LineCursor lines(text.substr(0, section.end), section.begin);
    lines.next();  // the section's own line
    while (const std::optional<Line> line = lines.next()) {
        if (line->kind == Line::Kind::Key && sameName(line->name, key))
            return unquote(line->value);
    }
    return std::nullopt;
}

std::optional<Edit> planEdit(std::string_view text, std::size_t first, std::optional<SectionSpan> span,
                             std::string_view section, std::string_view key, std::string_view value)
{
    value = value.substr(0, value.find_first_of("\r\n"));
    Edit edit;
    if (!span) {
        // A text that is empty or holds just a byte-order mark needs no break before its first
        // section.
        const bool endsInBreak = text.size() == first || text.back() == '\n' || text.back() == '\r';
        edit.begin = edit.end = text.size();
        if (!endsInBreak)
            edit.replacement += kLineBreak;
        // With the text "a=1" the added break takes offsets 3 and 4, so the section begins at 5.
        edit.newSection = text.size() + edit.replacement.size();
        edit.replacement.append("[").append(section).append("]").append(kLineBreak);
        edit.replacement.append(key).append("=").append(valueText(value)).append(kLineBreak);
        return edit;
    }
    LineCursor lines(text.substr(0, span->end), span->begin);
    // The span must not be empty, since its first line is taken unchecked.
    Line before = *lines.next();  // the section's last key line, or the section line itself
    std::optional<Line> found;
    while (const std::optional<Line> line = lines.next()) {
        if (line->kind != Line::Kind::Key)
            continue;
        if (sameName(line->name, key)) {
            found = line;
            break;
        }
        // Comments and empty lines do not move this on, so a new key lands ahead of those that
        // trail the section.
        before = *line;
    }
    if (found) {
        // An unchanged value costs no write, and the line keeps its own
        // spelling, quotes that keep blanks at its ends included.
        if (unquote(found->value) == value)
            return std::nullopt;
        edit.begin = found->begin;
        // The line's own break stays, whichever kind it is, while blanks around the name and the
        // "=" go: "  Key = 1" set to 2 becomes "Key=2".
        edit.end = found->contentEnd;
        edit.replacement.append(found->name).append("=").append(valueText(value));
    } else {
        edit.begin = edit.end = before.end;
        if (before.contentEnd == before.end)
            edit.replacement += kLineBreak;  // the text's last line had no break of its own
        edit.replacement.append(key).append("=").append(valueText(value)).append(kLineBreak);
    }
    return edit;
}

std::optional<Edit> planRemoval(std::string_view text, std::optional<SectionSpan> span, std::string_view key)
{
    if (!span)
        return std::nullopt;
    LineCursor lines(text.substr(0, span->end), span->begin);
    lines.next();  // the section's own line
    while (const std::optional<Line> line = lines.next()) {
        // A later line with the same name stays, and findValue reads that one once this edit is
        // made.
        if (line->kind == Line::Kind::Key && sameName(line->name, key))
            return Edit{line->begin, line->end, {}, std::nullopt};
    }
    return std::nullopt;
}

}  // namespace settings::ini
