#pragma once

// The model, config.dat and the wire hold 8-bit text; the window shows
// characters. Both meet here only, through Windows-1254 (Turkish), extended
// so that every byte value has a character and nothing is ever lost: a byte
// that code page leaves unassigned shows as the control character of the
// same value and goes back out unchanged.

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
