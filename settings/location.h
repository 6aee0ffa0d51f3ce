#pragma once

// Where the program is: config.dat lives in the folder of its executable.

#include "settings/error.h"

#include <filesystem>
#include <string>

namespace settings {

// The full path of the running executable as the system holds it, bytes on
// Linux (the link /proc/self/exe) and UTF-16 on Windows, never passed through
// a text conversion that could fail on a name. Throws Error when the system
// cannot tell it: the settings must then not go to any other folder.
std::filesystem::path executablePath();

// The executable's folder followed by "config.dat".
std::filesystem::path settingsFilePath();

// A path as UTF-8 text, for a message or a title: on Linux its bytes as they
// are when they are UTF-8, else each byte as its character in the program's
// code page, so that a folder named on an 8-bit system still reads as a name.
std::string displayPath(const std::filesystem::path &path);

}  // namespace settings
