#pragma once

// ASCII-only case and blank handling for the file readers of the core: bytes
// outside A-Z and a-z keep their value whatever the locale or code page, so a
// name matches the same way in every build.

#include <string>
#include <string_view>

namespace ascii {

constexpr char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string lowerCase(std::string_view text)
{
    std::string result(text);
    for (char &c : result)
        c = lower(c);
    return result;
}

inline std::string upperCase(std::string_view text)
{
    std::string result(text);
    for (char &c : result)
        c = upper(c);
    return result;
}

// The blanks of an INI line: space and tab only.
constexpr bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// The blanks of a transponder-table line: every white space that does not
// end a line, so also vertical tab and form feed.
constexpr bool isInlineSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// text without the leading and trailing characters isBlank accepts.
template <typename Predicate>
constexpr std::string_view trimmed(std::string_view text, Predicate isBlank)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace ascii
