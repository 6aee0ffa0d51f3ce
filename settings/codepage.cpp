#include "settings/codepage.h"

#include "text/utf8.h"

#include <array>
#include <utility>
#include <vector>

namespace settings {

namespace {

// 0x80 to 0x9F; unassigned bytes map to the C1 control of the same value.
// clang-format off
constexpr std::array<char16_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,
};
// clang-format on

void appendUtf8(std::string &text, char16_t character)
{
    if (character < 0x80) {
        text += static_cast<char>(character);
    } else if (character < 0x800) {
        text += static_cast<char>(0xC0 | (character >> 6));
        text += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (character >> 12));
        text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (character & 0x3F));
    }
}

}  // namespace

char16_t unicodeOf(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    switch (byte) {  // where the Turkish page departs from Latin-1
    case 0xD0: return 0x011E;
    case 0xDD: return 0x0130;
    case 0xDE: return 0x015E;
    case 0xF0: return 0x011F;
    case 0xFD: return 0x0131;
    case 0xFE: return 0x015F;
    default: return byte;
    }
}

std::optional<unsigned char> byteOf(char16_t character)
{
    // Every byte but 0x80 to 0x9F and the six Turkish letters stands for
    // the Latin-1 character of its own value.
    if (character < 0x100) {
        const auto byte = static_cast<unsigned char>(character);
        // The way back must agree: U+00D0 fails because byte 0xD0 stands for 0x011E, and as the
        // table below lacks it too, it has no byte.
        if (unicodeOf(byte) == character)
            return byte;
    }
    // Built once, at the first character that gets this far. It holds just the 31 bytes whose
    // characters lie at 0x100 or above, so a linear search is enough.
    static const std::vector<std::pair<char16_t, unsigned char>> kOthers = [] {
        std::vector<std::pair<char16_t, unsigned char>> table;
        for (int byte = 0x80; byte < 0x100; ++byte) {
            const char16_t mapped = unicodeOf(static_cast<unsigned char>(byte));
            if (mapped >= 0x100)
                table.emplace_back(mapped, static_cast<unsigned char>(byte));
        }
        return table;
    }();
    for (const auto &[mapped, byte] : kOthers) {
        if (mapped == character)
            return byte;
    }
    return std::nullopt;
}

std::string displayText(std::string_view bytes)
{
    if (text::isUtf8(bytes))
        return std::string(bytes);
    return utf8OfBytes(bytes);
}

std::string utf8OfBytes(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes)
        appendUtf8(text, unicodeOf(static_cast<unsigned char>(byte)));
    return text;
}

}  // namespace settings
