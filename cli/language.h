#pragma once

// The console program speaks the window's language: the one config.dat beside
// the program keeps (LANGUAGE under [OPTIONS]), else the system's. It picks as
// the window's ui::Language does, without its menu, which needs widgets.

#include <QString>
#include <QStringList>

#include <string>

namespace cli {

// "en" or "tr" for config.dat's LANGUAGE value ("system", "en", "tr", or
// empty) and the system's UI languages, first first.
QString languageCode(const std::string &configKey, const QStringList &uiLanguages);

// Installs the program's translator and Qt's own for code, built in under
// :/i18n, for the rest of the run; English needs none.
void installTranslators(const QString &code);

}  // namespace cli
