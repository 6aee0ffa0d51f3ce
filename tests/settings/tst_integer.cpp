/*
 * Holds settings::parseInteger to a table of texts, each paired with the 32-bit value it must
 * give, or with nothing where the text must be refused. Results are compared as optionals, so a
 * refused text can't pass for one that reads as 0.
 */
#include "settings/integer.h"
#include "tests/support/check.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

// The bytes of a literal, NUL bytes inside it included.
template <std::size_t N>
std::string raw(const char (&text)[N])
{
    // N counts the literal's closing NUL, so N - 1 drops that one and keeps those written inside:
    // raw("12\0") has N = 4 and gives three bytes, where a string built from the bare pointer
    // would stop at "12".
    return std::string(text, N - 1);
}

// Decimal digits must fit the signed range, while hex digits fill 32 bits and a minus then negates
// the pattern, wrapping around. So "2147483648" is refused but "$80000000" is the smallest value,
// and negating that gives the same value again.
void parseInteger()
{
    struct Row {
        const char *name;
        // A std::string, not a pointer, so that the row with a NUL after its digits keeps its full
        // length.
        std::string text;
        std::optional<std::int32_t> value;
    };
    // Its digits, 2147483648, fit only with the minus: reading them as a positive 32-bit value
    // first would overflow.
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    // clang-format off
    const Row rows[] = {
        {"zero", "0", 0},
        {"decimal", "11919", 11919},
        {"leading spaces", "   42", 42},
        {"plus", "+7", 7},
        {"minus", "-7", -7},
        {"spaces before sign", "  -7", -7},
        {"largest", "2147483647", max},
        {"smallest", "-2147483648", min},
        {"leading zeros", "0000000000000012", 12},
        {"0x", "0x2E8F", 11919},
        {"0X lower digits", "0X2e8f", 11919},
        {"dollar", "$2E8F", 11919},
        {"x", "x2E8F", 11919},
        {"X", "X2E8F", 11919},
        {"hex is a bit pattern", "$FFFFFFFF", -1},
        {"sign negates the pattern", "-$FFFFFFFF", 1},
        {"hex top bit", "$80000000", min},
        {"minus hex top bit", "-$80000000", min},
        {"hex leading zeros", "0x0000000000FF", 255},
        {"signed hex with spaces", " -0x10", -16},

        {"empty", "", std::nullopt},
        {"spaces only", "   ", std::nullopt},
        {"tab is not a space", "\t42", std::nullopt},
        {"sign only", "-", std::nullopt},
        {"prefix only 0x", "0x", std::nullopt},
        {"prefix only $", "$", std::nullopt},
        {"sign and prefix only", "-x", std::nullopt},
        {"trailing space", "12 ", std::nullopt},
        {"carriage return after digits", "12\r", std::nullopt},
        {"blank inside", "1 2", std::nullopt},
        {"letter after", "12a", std::nullopt},
        {"letters", "abc", std::nullopt},
        {"two signs", "+-1", std::nullopt},
        {"space after sign", "- 1", std::nullopt},
        {"sign after prefix", "$-1", std::nullopt},
        {"decimal overflow", "2147483648", std::nullopt},
        {"negative overflow", "-2147483649", std::nullopt},
        {"hex overflow", "$100000000", std::nullopt},
        {"zero before 0x", "00x10", std::nullopt},
        {"not a hex digit", "0x1G", std::nullopt},
        {"exponent", "1e3", std::nullopt},
        {"nul after digits", raw("12\0"), std::nullopt},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) { CHECK_EQ(settings::parseInteger(row.text), row.value); });
}

}  // namespace

int main(int argc, char **argv)
{
    // A new test function runs only once it has an entry here.
    const check::Test tests[] = {
        {"parseInteger", parseInteger},
    };
    return check::runAll(tests, argc, argv);
}
