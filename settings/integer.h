#pragma once

// The one integer rule of the program, for the settings file and for every
// number typed in the window: leading spaces (not tabs), at most one sign,
// then decimal digits fitting a signed 32-bit integer, or a prefix "$", "x",
// "X", "0x" or "0X" with hexadecimal digits fitting 32 bits, taken as a bit
// pattern and negated by the sign; nothing may follow the digits.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace settings {

// A failure whose message, in UTF-8, is shown to the user as it stands.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::optional<std::int32_t> parseInteger(std::string_view text);

}  // namespace settings
