// The integer rule against a second, deliberately plain reading of it: digits
// are collected as text and their range is decided by comparing text, so the
// two share no arithmetic. Every number of the full 32-bit range is also
// written in each accepted spelling and must read back as itself.

#include "settings/integer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Leading zeros carry no value; "0" stays "0".
std::string_view withoutLeadingZeros(std::string_view digits)
{
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    return digits;
}

// Whether a string of digits without leading zeros is at most limit, also
// written without leading zeros and in the same case: a shorter string is
// smaller, strings of one length compare as text.
bool atMost(std::string_view digits, std::string_view limit)
{
    if (digits.size() != limit.size())
        return digits.size() < limit.size();
    return digits <= limit;
}

std::string upper(std::string_view text)
{
    std::string result(text);
    for (char &c : result) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

// The rule as written: optional leading spaces, at most one sign, then
// decimal digits fitting a signed 32-bit integer, or "$", "x", "X", "0x" or
// "0X" and hexadecimal digits fitting 32 bits taken as a bit pattern; the sign
// applies to both; nothing follows the digits.
std::optional<std::int32_t> referenceParse(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ')
        ++start;
    text.remove_prefix(start);

    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    // "0x1" is the hexadecimal form; read as the decimal "0" the "x" after it
    // would be something following the digits, so that reading never wins.
    bool hex = false;
    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.starts_with(prefix)) {
            hex = true;
            text.remove_prefix(prefix.size());
            break;
        }
    }

    if (text.empty())
        return std::nullopt;
    for (const char c : text) {
        if (!(hex ? isHexDigit(c) : isDecimalDigit(c)))
            return std::nullopt;
    }

    const std::string digits = upper(withoutLeadingZeros(text));
    if (hex) {
        if (!atMost(digits, "FFFFFFFF"))
            return std::nullopt;
        std::uint32_t pattern = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
        if (negative)
            pattern = ~pattern + 1u;
        std::int32_t value;
        std::memcpy(&value, &pattern, sizeof value);
        return value;
    }
    if (!atMost(digits, negative ? "2147483648" : "2147483647"))
        return std::nullopt;
    const long long magnitude = std::strtoll(digits.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

[[noreturn]] void fail(std::string_view what, std::string_view text, std::optional<std::int32_t> got,
                       std::optional<std::int32_t> expected)
{
    std::string shown;
    for (const char c : text) {
        char escaped[8];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\')
            shown += c;
        else {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    std::fprintf(stderr, "%.*s: \"%s\" gave %s%ld, expected %s%ld\n", static_cast<int>(what.size()), what.data(),
                 shown.c_str(), got ? "" : "nothing ", got ? static_cast<long>(*got) : 0L, expected ? "" : "nothing ",
                 expected ? static_cast<long>(*expected) : 0L);
    std::abort();
}

void check(std::string_view what, std::string_view text, std::optional<std::int32_t> expected)
{
    const std::optional<std::int32_t> got = settings::parseInteger(text);
    if (got != expected)
        fail(what, text, got, expected);
}

std::string hexDigits(std::uint32_t value, bool lowerCase, int leadingZeros)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, lowerCase ? "%x" : "%X", value);
    return std::string(static_cast<std::size_t>(leadingZeros), '0') + buffer;
}

// The spellings of value that the rule accepts, chosen by the bits of style.
void checkSpellings(std::int32_t value, std::uint8_t style)
{
    const std::string spaces(style & 3u, ' ');
    const int zeros = (style >> 2) & 3;
    const bool lowerCase = style & 0x10;
    const bool plusSign = style & 0x20;

    std::string decimal = std::to_string(value);
    if (value >= 0 && plusSign)
        decimal.insert(0, "+");
    decimal.insert(decimal.front() == '-' || decimal.front() == '+' ? 1 : 0, std::string(zeros, '0'));
    check("decimal spelling", spaces + decimal, value);

    std::uint32_t pattern;
    std::memcpy(&pattern, &value, sizeof pattern);
    static constexpr const char *kPrefixes[] = {"$", "x", "X", "0x", "0X"};
    const char *prefix = kPrefixes[(style >> 6) % 5];
    check("hexadecimal pattern", spaces + (plusSign ? "+" : "") + prefix + hexDigits(pattern, lowerCase, zeros), value);
    // A negative number also reads from its magnitude with a sign in front.
    if (value < 0) {
        const std::uint32_t magnitude = ~pattern + 1u;
        check("negated hexadecimal", spaces + "-" + prefix + hexDigits(magnitude, lowerCase, zeros), value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    check("differs from the rule", text, referenceParse(text));

    if (size >= 5) {
        std::int32_t value;
        std::memcpy(&value, data, sizeof value);
        checkSpellings(value, data[4]);
    }
    return 0;
}
