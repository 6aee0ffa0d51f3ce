#pragma once

// The settings store speaks English alone; its known messages ("Unable to
// open <path>: the file does not exist") are said again in the language in
// effect, with the window's own words and translations.

#include <QString>

namespace session {

// message in the language in effect when it is one of the settings store's,
// else as it is.
QString settingsMessage(const QString &message);

}  // namespace session
