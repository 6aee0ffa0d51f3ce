#pragma once

// What a transponder list's import says (lists/): a column, why a row or a
// whole file was refused, what a value changed from and to, in the language
// in effect. The console program's import and the window's preview say them
// in the same words.

#include "lists/transponderlist.h"

#include <QLocale>
#include <QString>

#include <string>

namespace session {

// The separator of a list written on a system of this locale: a semicolon
// where its numbers have a decimal comma, else a comma.
char listSeparatorFor(const QLocale &locale);

// A field as it can be shown on one line: line breaks and tabs as \r, \n, \t.
QString shownListValue(const std::string &value);
QString listColumnWords(lists::Column column);
// Why the row was refused, after "LIST.csv:7: frequency: ".
QString listReasonText(const lists::Refusal &refusal);
// Why nothing of the file was taken, after "nothing was taken: ".
QString listFileRefusalText(const lists::FileRefusal &refusal);
// "SAT2 TP3 frequency: 11000 -> 11012".
QString listChangeText(const lists::Change &change);

}  // namespace session
