#pragma once

// A path as config.dat keeps it in a value (the recently used files under
// [RECENT]), and back: every path reads back as the same path, while the
// file stays 8-bit text.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

// What starts a value that holds a path's bytes, escaped: no absolute path of
// either system starts so, a "?" being no character of a Windows name.
inline constexpr std::string_view kEscapedPathPrefix = "?utf8:";

// Whether the path goes into a value as earlier versions wrote it: its
// characters as bytes of the program's code page (settings/codepage.h),
// with no line break, not longer than a value is read, and reading back as
// the same path. On Linux a name that is not UTF-8 has no characters, so it
// does not.
bool keepableInCodePage(const std::filesystem::path &path);

// The value for a path: its code-page bytes where keepableInCodePage allows,
// so that such values stay as they were; else kEscapedPathPrefix followed by
// the path's bytes (on Windows the UTF-8 of its UTF-16, a lone surrogate
// included; on Linux its own bytes, UTF-8 or not), each byte outside
// printable ASCII and every "%" as %XX. Nothing for the empty path and for
// one whose value would be longer than a value is read.
std::optional<std::string> valueOfPath(const std::filesystem::path &path);

// The path a value names: the one valueOfPath gave it for, or, for a value
// written by hand or by an earlier version, its text read as UTF-8 when it is
// UTF-8 and in the code page otherwise. A "%" in an escaped value that is not
// followed by two hexadecimal digits stands for itself.
std::filesystem::path pathOfValue(std::string_view value);

}  // namespace settings
