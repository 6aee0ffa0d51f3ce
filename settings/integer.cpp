/*
 * Reads the text once from left to right, with blanks, sign, prefix and digits all moving one
 * position forward; the magnitude is built unsigned in 64 bits, held to a limit set by base and
 * sign, and negated only at the end.
 */
#include "settings/integer.h"

#include <cstdint>

namespace settings {

namespace {

// Letters count as digits even in decimal text, so the caller must also compare the result with
// its base.
int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::int32_t> parseInteger(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;

    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    bool hex = false;
    if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
        hex = true;
        pos += 1;
    } else if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hex = true;
        pos += 2;
    }

    const int base = hex ? 16 : 10;
    // Decimal may reach 2^31 for the most negative value; hex is a 32-bit pattern.
    const std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    // Tells text without digits, such as "", "-" or "0x", from a real zero.
    const std::size_t firstDigit = pos;
    std::uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = hexDigitValue(text[pos]);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so value enters the next step at 32 bits at most and the
        // product cannot wrap.
        if (value > limit)
            return std::nullopt;
    }
    if (pos == firstDigit)
        return std::nullopt;

    // Two's complement on the 32-bit pattern, so "-$80000000" and
    // "-2147483648" both give the most negative value without overflow.
    std::uint32_t pattern = static_cast<std::uint32_t>(value);
    // 5 becomes 0xFFFFFFFB, which is -5; "-$FFFFFFFF" gives 1.
    if (negative)
        pattern = 0u - pattern;
    return static_cast<std::int32_t>(pattern);
}

}  // namespace settings
