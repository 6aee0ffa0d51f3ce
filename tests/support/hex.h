#pragma once

// Bytes written as upper-case hexadecimal pairs with a blank between them,
// "FA 10 00 2E", as frames are written down, so that a failed check shows
// them that way.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace hex {

inline std::string of(const std::uint8_t *bytes, std::size_t size)
{
    std::string text;
    for (std::size_t index = 0; index < size; ++index) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", bytes[index]);
        text += (index ? " " : "") + std::string(digits);
    }
    return text;
}

inline std::string of(std::string_view bytes)
{
    return of(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
}

// The bytes of such a text; blanks between the pairs are optional.
inline std::string bytes(std::string_view text)
{
    const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string result;
    for (std::size_t index = 0; index + 1 < text.size();) {
        if (text[index] == ' ') {
            ++index;
            continue;
        }
        result += static_cast<char>(digit(text[index]) * 16 + digit(text[index + 1]));
        index += 2;
    }
    return result;
}

}  // namespace hex
