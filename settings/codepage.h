#pragma once

// The program's 8-bit text is Windows-1254 (Turkish), extended so that every
// byte value has a character and nothing is ever lost: a byte that code page
// leaves unassigned stands for the C1 control character of the same value.
// The window shows text through it, and config.dat files in UTF-16 are read
// and written through it.

#include <optional>
#include <string>
#include <string_view>

namespace settings {

char16_t unicodeOf(unsigned char byte);

// Nothing for a character outside the code page.
std::optional<unsigned char> byteOf(char16_t character);

// Bytes as UTF-8 text for a message or a title: as they are when they are
// UTF-8 already, else every byte as its character in the code page, so that
// a folder name from an 8-bit system still reads as a name.
std::string displayText(std::string_view bytes);

// The program's 8-bit text as UTF-8, every byte as its character in the code
// page, whatever the bytes look like.
std::string utf8OfBytes(std::string_view bytes);

}  // namespace settings
