/*
 * Puts the results of a transponder list's import into words: the lists code reports enumerators,
 * raw strings and limits, and the functions here turn them into sentences in the language in
 * effect. Text that came from the file passes through shownListValue before it enters a sentence,
 * so that a line break or tab inside a field cannot break up the message. No state is kept between
 * calls.
 */
#include "session/listwords.h"

#include <QCoreApplication>
#include <QLatin1String>

namespace session {

// The locale's decimal point decides the separator; its first UTF-16 unit is enough, and an empty
// one counts as a full stop.
char listSeparatorFor(const QLocale &locale)
{
    const QString decimalPoint = locale.decimalPoint();
    return lists::separatorFor(decimalPoint.isEmpty() ? U'.' : static_cast<char32_t>(decimalPoint.at(0).unicode()));
}

// The bytes are read as UTF-8. A backslash already in the value is not doubled, so the result is
// for display only and cannot be turned back into the field: a real line break and a typed
// backslash with n look the same.
QString shownListValue(const std::string &value)
{
    QString text = QString::fromStdString(value);
    text.replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n")).replace(u'\t', QLatin1String("\\t"));
    return text;
}

// The switch has no default, so that a compiler can warn of a column without a case. SymbolRate
// leaves by break to the return at the end, which gives every path a value.
QString listColumnWords(lists::Column column)
{
    switch (column) {
    case lists::Column::Satellite: return QCoreApplication::translate("session::ListWords", "satellite");
    case lists::Column::Name: return QCoreApplication::translate("session::ListWords", "name");
    case lists::Column::Transponder: return QCoreApplication::translate("session::ListWords", "transponder");
    case lists::Column::Frequency: return QCoreApplication::translate("session::ListWords", "frequency");
    case lists::Column::Polarisation: return QCoreApplication::translate("session::ListWords", "polarisation");
    case lists::Column::SymbolRate: break;
    }
    return QCoreApplication::translate("session::ListWords", "symbol rate");
}

// Which fields of the refusal count depends on its reason: the range reasons read least and most,
// NameTooLong reads most alone, and MissingValue and UnclosedQuote show no value at all.
QString listReasonText(const lists::Refusal &refusal)
{
    const QString value = shownListValue(refusal.value);
    switch (refusal.reason) {
    case lists::Reason::NotANumber:
        return QCoreApplication::translate("session::ListWords", "'%1' is not a number").arg(value);
    case lists::Reason::SatelliteOutOfRange:
        return QCoreApplication::translate("session::ListWords", "'%1' is not a satellite from %2 to %3")
            .arg(value)
            .arg(refusal.least)
            .arg(refusal.most);
    case lists::Reason::TransponderOutOfRange:
        return QCoreApplication::translate("session::ListWords", "'%1' is not a transponder from %2 to %3")
            .arg(value)
            .arg(refusal.least)
            .arg(refusal.most);
    case lists::Reason::ValueOutOfRange:
        return QCoreApplication::translate("session::ListWords", "'%1' is outside what the meter holds (%2 to %3)")
            .arg(value)
            .arg(refusal.least)
            .arg(refusal.most);
    case lists::Reason::NotAPolarisation:
        return QCoreApplication::translate("session::ListWords", "'%1' is not a polarisation (H or V)").arg(value);
    case lists::Reason::NameTooLong:
        return QCoreApplication::translate("session::ListWords",
                                           "'%1' is longer than the %2 characters a name may have")
            .arg(value)
            .arg(refusal.most);
    case lists::Reason::NameNotInCodePage:
        return QCoreApplication::translate("session::ListWords",
                                           "'%1' has a character the program cannot store (Windows-1254)")
            .arg(value);
    case lists::Reason::NameHasControl:
        return QCoreApplication::translate("session::ListWords", "'%1' holds a line break or another control character")
            .arg(value);
    case lists::Reason::MissingValue:
        return QCoreApplication::translate("session::ListWords", "empty, but the row needs it");
    case lists::Reason::ExtraField:
        return QCoreApplication::translate("session::ListWords", "'%1' is in a field the header does not name")
            .arg(value);
    // Worded after the switch, and without the value.
    case lists::Reason::UnclosedQuote: break;
    }
    return QCoreApplication::translate("session::ListWords",
                                       "a quote opened in this row is not closed before the end of the file");
}

// Columns are named here as a header line spells them, in quotes, and not by listColumnWords,
// whose translated words need not match what the file must contain.
QString listFileRefusalText(const lists::FileRefusal &refusal)
{
    const auto named = [](lists::Column column) {
        return QStringLiteral("\"%1\"").arg(
            QString::fromLatin1(lists::columnName(column, lists::HeaderLanguage::English)));
    };
    switch (refusal.reason) {
    case lists::FileReason::NoHeader: return QCoreApplication::translate("session::ListWords", "it has no header line");
    case lists::FileReason::MissingColumn:
        // Both spellings go in by one arg call, the English one as %1 and the Turkish one as %2.
        return QCoreApplication::translate("session::ListWords", "its header has no column %1 (in Turkish %2)")
            .arg(named(refusal.column), QStringLiteral("\"%1\"").arg(QString::fromLatin1(
                                            lists::columnName(refusal.column, lists::HeaderLanguage::Turkish))));
    case lists::FileReason::DuplicateColumn:
        return QCoreApplication::translate("session::ListWords", "its header names the column %1 twice")
            .arg(named(refusal.column));
    // No single column is at fault, so refusal.column is not read and the sentence lists the
    // columns itself.
    case lists::FileReason::NoValueColumn: break;
    }
    return QCoreApplication::translate("session::ListWords",
                                       "its header names no column to take: name, frequency, polarisation or "
                                       "symbol_rate");
}

QString listChangeText(const lists::Change &change)
{
    // Transponder 0 marks a change to the satellite itself, which is worded without a TP number,
    // as in "SAT2 name: A -> B".
    if (!change.transponder)
        return QCoreApplication::translate("session::ListWords", "SAT%1 %2: %3 -> %4")
            .arg(change.satellite)
            .arg(listColumnWords(change.field), shownListValue(change.before), shownListValue(change.after));
    // The numbers go in first, then the three strings in one arg call. That call fills its markers
    // in a single pass, so a name that happens to contain "%5" is shown as it is and not taken for
    // a marker.
    return QCoreApplication::translate("session::ListWords", "SAT%1 TP%2 %3: %4 -> %5")
        .arg(change.satellite)
        .arg(change.transponder)
        .arg(listColumnWords(change.field), shownListValue(change.before), shownListValue(change.after));
}

}  // namespace session
