#include "settings/pathvalue.h"

#include "settings/codepage.h"
#include "settings/profilefile.h"

#include <exception>
#include <type_traits>

namespace settings {

namespace {

namespace fs = std::filesystem;

// Windows names are UTF-16 that need not be well formed; Linux names are
// bytes that need not be UTF-8.
constexpr bool kWideNames = !std::is_same_v<fs::path::value_type, char>;

// A path's characters as bytes of the code page; nothing when one of them
// has no byte, or the path has no characters (a Linux name not in UTF-8).
std::optional<std::string> codePageBytes(const fs::path &path)
{
    std::u16string characters;
    try {
        characters = path.u16string();
    } catch (const std::exception &) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(characters.size());
    for (const char16_t character : characters) {
        const std::optional<unsigned char> byte = byteOf(character);
        if (!byte)
            return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

// A value in the code page or in UTF-8, as earlier versions read it.
fs::path pathOfText(std::string_view bytes)
{
    const std::string text = displayText(bytes);
    return fs::path(std::u8string(text.begin(), text.end()));
}

// Only Windows names need it.
[[maybe_unused]] void appendUtf8(std::string &bytes, char32_t code)
{
    if (code < 0x80) {
        bytes += static_cast<char>(code);
    } else if (code < 0x800) {
        bytes += static_cast<char>(0xC0 | (code >> 6));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes += static_cast<char>(0xE0 | (code >> 12));
        bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (code >> 18));
        bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The path's bytes: its own on Linux; on Windows its UTF-16 units as UTF-8,
// a surrogate without its pair as the three bytes of its own value.
// A template so that only the branch of this system's names is compiled.
template <typename Path>
std::string bytesOf(const Path &path)
{
    if constexpr (!kWideNames) {
        return path.native();
    } else {
        const auto &units = path.native();
        std::string bytes;
        for (std::size_t i = 0; i < units.size(); ++i) {
            char32_t code = static_cast<char16_t>(units[i]);
            if (code >= 0xD800 && code < 0xDC00 && i + 1 < units.size()) {
                const char32_t low = static_cast<char16_t>(units[i + 1]);
                if (low >= 0xDC00 && low < 0xE000) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
            appendUtf8(bytes, code);
        }
        return bytes;
    }
}

// The path whose bytes bytesOf gives.
fs::path pathOfBytes(const std::string &bytes)
{
    if constexpr (!kWideNames) {
        return fs::path(bytes);
    } else {
        fs::path::string_type units;
        std::size_t i = 0;
        const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
        const auto continuation = [&](std::size_t k) { return k < bytes.size() && (at(k) & 0xC0) == 0x80; };
        while (i < bytes.size()) {
            const unsigned char lead = at(i);
            char32_t code = 0xFFFD;
            std::size_t length = 1;
            if (lead < 0x80) {
                code = lead;
            } else if (lead >= 0xC2 && lead < 0xE0 && continuation(i + 1)) {
                code = ((lead & 0x1Fu) << 6) | (at(i + 1) & 0x3Fu);
                length = 2;
            } else if (lead >= 0xE0 && lead < 0xF0 && continuation(i + 1) && continuation(i + 2)) {
                code = ((lead & 0x0Fu) << 12) | ((at(i + 1) & 0x3Fu) << 6) | (at(i + 2) & 0x3Fu);
                length = 3;
                if (code < 0x800)
                    code = 0xFFFD, length = 1;
            } else if (lead >= 0xF0 && lead < 0xF5 && continuation(i + 1) && continuation(i + 2) &&
                       continuation(i + 3)) {
                code = ((lead & 0x07u) << 18) | ((at(i + 1) & 0x3Fu) << 12) | ((at(i + 2) & 0x3Fu) << 6) |
                       (at(i + 3) & 0x3Fu);
                length = 4;
                if (code < 0x10000 || code > 0x10FFFF)
                    code = 0xFFFD, length = 1;
            }
            if (code >= 0x10000) {
                units += static_cast<fs::path::value_type>(0xD800 + ((code - 0x10000) >> 10));
                units += static_cast<fs::path::value_type>(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                units += static_cast<fs::path::value_type>(code);
            }
            i += length;
        }
        return fs::path(units);
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

bool keepableInCodePage(const fs::path &path)
{
    const std::optional<std::string> bytes = codePageBytes(path);
    if (!bytes || bytes->empty() || bytes->size() > ProfileFile::kMaxValueLength)
        return false;
    if (bytes->find_first_of("\r\n") != std::string::npos || bytes->starts_with(kEscapedPathPrefix))
        return false;
    // Blanks and quotes at its ends are no obstacle: the value is written so
    // that it reads back whole (ini::valueText).
    return pathOfText(*bytes).native() == path.native();
}

std::optional<std::string> valueOfPath(const fs::path &path)
{
    if (path.empty())
        return std::nullopt;
    if (keepableInCodePage(path))
        return codePageBytes(path);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string value(kEscapedPathPrefix);
    for (const char c : bytesOf(path)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E || c == '%') {
            value += '%';
            value += kHex[byte >> 4];
            value += kHex[byte & 0x0F];
        } else {
            value += c;
        }
    }
    if (value.size() > ProfileFile::kMaxValueLength)
        return std::nullopt;
    return value;
}

fs::path pathOfValue(std::string_view value)
{
    if (!value.starts_with(kEscapedPathPrefix))
        return pathOfText(value);
    value.remove_prefix(kEscapedPathPrefix.size());
    std::string bytes;
    bytes.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size() && hexDigit(value[i + 1]) >= 0 && hexDigit(value[i + 2]) >= 0) {
            bytes += static_cast<char>(hexDigit(value[i + 1]) * 16 + hexDigit(value[i + 2]));
            i += 2;
        } else {
            bytes += value[i];
        }
    }
    return pathOfBytes(bytes);
}

}  // namespace settings
