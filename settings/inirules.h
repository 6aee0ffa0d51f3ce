#pragma once

// The rules by which the text of an INI file is read and one of its keys is
// set or removed, as the Windows private-profile functions apply them.
// Functions on text alone: no file is read or written here.

#include "text/ascii.h"

#include <cstddef>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace settings::ini {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
inline constexpr std::string_view kLineBreak = "\r\n";

// The INI rules take space and tab for blanks, nothing else.
constexpr bool isBlank(char c)
{
    return ascii::isSpaceOrTab(c);
}

std::string_view trimBlanks(std::string_view text);

// Section and key names match without regard to ASCII case.
bool sameName(std::string_view a, std::string_view b);

// A value without the one pair of single or double quotes around it.
std::string_view unquote(std::string_view value);

// A read sees at most this many characters of a value, as the Windows
// profile functions do through their 2048-character buffer.
inline constexpr std::size_t kMaxValueLength = 2047;

// What a key's text after its "=" reads as: the blanks at its ends dropped,
// then one pair of enclosing quotes.
std::string_view readValue(std::string_view text);

// The text to write after a key's "=" so that readValue gives value back:
// value itself when it reads back unchanged, so that files keep their bytes,
// else value inside one pair of double quotes, which the reading drops along
// with nothing else. A value longer than a read sees is written as it is,
// since no text would read back as the whole of it. The value must hold no
// line break.
std::string valueText(std::string_view value);

struct Line {
    enum class Kind { Other, Section, Key };

    std::size_t begin = 0;       // first byte of the line
    std::size_t contentEnd = 0;  // first byte of its line break
    std::size_t end = 0;         // first byte of the next line
    Kind kind = Kind::Other;
    std::string_view name;   // section or key name, blanks dropped
    std::string_view value;  // a key's value, blanks dropped, quotes kept
};

// What the line of text between begin and contentEnd is: a comment or
// anything else without "=", a section line, or a key line.
Line classify(std::string_view text, std::size_t begin, std::size_t contentEnd, std::size_t end);

// The lines of a text in turn, from a line's first byte on. Lines end with
// CR LF, LF or CR; the last one may have no break at all. The next CR and
// the next LF are each looked for once and kept until passed, so that a
// text costs one pass over its bytes whichever breaks it uses.
class LineCursor {
public:
    LineCursor(std::string_view text, std::size_t begin)
        : text_(text), position_(begin), nextCr_(find('\r', begin)), nextLf_(find('\n', begin))
    {
    }

    // The next line's bounds; false at the end of the text.
    bool next(std::size_t &begin, std::size_t &contentEnd, std::size_t &end)
    {
        if (position_ >= text_.size())
            return false;
        if (nextCr_ < position_)
            nextCr_ = find('\r', position_);
        if (nextLf_ < position_)
            nextLf_ = find('\n', position_);
        begin = position_;
        contentEnd = nextCr_ < nextLf_ ? nextCr_ : nextLf_;
        if (contentEnd == text_.size())
            end = contentEnd;
        else if (contentEnd == nextCr_ && nextLf_ == contentEnd + 1 && nextLf_ < text_.size())
            end = contentEnd + 2;
        else
            end = contentEnd + 1;
        position_ = end;
        return true;
    }

    std::optional<Line> next()
    {
        std::size_t begin = 0, contentEnd = 0, end = 0;
        if (!next(begin, contentEnd, end))
            return std::nullopt;
        return classify(text_, begin, contentEnd, end);
    }

private:
    std::size_t find(char c, std::size_t from) const
    {
        if (from >= text_.size())
            return text_.size();
        const void *at = std::memchr(text_.data() + from, c, text_.size() - from);
        return at ? static_cast<std::size_t>(static_cast<const char *>(at) - text_.data()) : text_.size();
    }

    std::string_view text_;
    std::size_t position_;
    std::size_t nextCr_;
    std::size_t nextLf_;
};

// Where the first line of a text begins: after a UTF-8 byte-order mark,
// unless the text came from a UTF-16 file, whose mark is gone already.
std::size_t firstLine(std::string_view text, bool fromUtf16);

// Adds to sections where each section line begins whose bracket lies
// between from and to; first is where the text's first line begins. A
// section line is a "[" with nothing but blanks before it on its line. Only
// the brackets are looked at, so that a long log costs no more than a search
// through it, and a text read in pieces can be searched piece by piece.
void findSectionLines(std::string_view text, std::size_t from, std::size_t to, std::size_t first,
                      std::deque<std::size_t> &sections);

// Whether a section may be named so: never with "]" or a line break in it,
// nor blanks at its ends.
bool isPossibleSectionName(std::string_view name);

// Whether the section line at begin has the name, given in lower case, as
// classify() reads it; found without reading further into the line than the
// name, since a text may hold very many section lines.
bool isSectionNamed(std::string_view text, std::size_t begin, std::string_view lowered);

// A section's lines: its own line begins at begin, the next section's at end.
struct SectionSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The value of key in the section, blanks and quotes dropped, as it stands
// in text; nothing when the section has no such key.
std::optional<std::string_view> findValue(std::string_view text, SectionSpan section, std::string_view key);

// One change to a text: bytes begin to end become replacement.
struct Edit {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string replacement;
    std::optional<std::size_t> newSection;  // where a section line it adds begins, once made
};

// The change that sets key to value in the section named section, found at
// span, or added at the end of the text when span is nothing; first is where
// the text's first line begins. Only the key's own line changes, keeping the
// spelling of its name; a new key goes after the last key of its section.
// A value is set up to its first line break, since the rest could not be
// read back as part of it, and written as valueText says. Nothing when the
// key already reads as the value.
std::optional<Edit> planEdit(std::string_view text, std::size_t first, std::optional<SectionSpan> span,
                             std::string_view section, std::string_view key, std::string_view value);

// The change that removes key from the section found at span: the whole line
// of the key that findValue reads goes, its line break included, and every
// other byte stays. Nothing when there is no section or no such key.
std::optional<Edit> planRemoval(std::string_view text, std::optional<SectionSpan> span, std::string_view key);

}  // namespace settings::ini
