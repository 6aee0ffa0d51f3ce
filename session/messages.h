#pragma once

// The settings store and the integer rule speak English alone; their known
// messages ("Unable to open <path>: the file does not exist", "'12a' is not
// a valid integer value") are said again in the language in effect, with the
// window's own words and translations.

#include <QString>

namespace session {

// message in the language in effect when it is one of theirs,
// else as it is.
QString settingsMessage(const QString &message);

}  // namespace session
