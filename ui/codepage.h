#pragma once

// The model, config.dat and the wire hold 8-bit text; the window shows
// characters. Both meet here, through the program's code page
// (settings/codepage.h): Windows-1254 (Turkish), extended so that every byte
// value has a character and nothing is ever lost.

#include <QChar>
#include <QString>

#include <string>

namespace ui {

QString fromBytes(const std::string &bytes);

// Characters outside the code page have no byte; the editors refuse them, so
// here they can only come from a caller's mistake and become '?'.
std::string toBytes(const QString &text);

bool isEncodable(QChar character);
bool isEncodable(const QString &text);

}  // namespace ui
