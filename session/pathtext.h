#pragma once

// Paths between the system and Qt's texts. On Linux a name is bytes that
// need not be UTF-8, and Qt turns such bytes into text it cannot turn back
// (each bad byte becomes U+FFFD); so a path is shown through that text but
// always opened by its own bytes. On Windows names are UTF-16, and the two
// are one.

#include <QString>

#include <filesystem>

namespace session {

// The path as text to show, with the system's separators; a byte that is no
// character shows as U+FFFD. Never fails.
QString pathText(const std::filesystem::path &path);

// The path a text names, as a dialog, a drop or QFileInfo gives it: on Linux
// the text's own bytes when they name something; else, folder by folder, the
// entry whose name shows as that text (the first, when several do), and the
// text's own bytes from the first name that matches nothing on (a new file's
// name, say).
std::filesystem::path pathOfText(const QString &text);

}  // namespace session
