#pragma once

// The one integer rule of the program, for the settings file and for every
// number typed in the window: leading spaces (not tabs), at most one sign,
// then decimal digits fitting a signed 32-bit integer, or a prefix "$", "x",
// "X", "0x" or "0X" with hexadecimal digits fitting 32 bits, taken as a bit
// pattern and negated by the sign; nothing may follow the digits.

#include <cstdint>
#include <optional>
#include <string_view>

namespace settings {

std::optional<std::int32_t> parseInteger(std::string_view text);

}  // namespace settings
