#include "cli/lists.h"

#include "cli/exitcodes.h"
#include "cli/progress.h"
#include "cli/system.h"
#include "lists/transponderlist.h"
#include "session/messages.h"
#include "session/pathtext.h"
#include "settings/configfile.h"
#include "settings/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <filesystem>
#include <optional>
#include <string>

namespace cli {

namespace {

void error(const QString &text)
{
    print(stderr, QStringLiteral("velmora-cli: %1\n").arg(text));
}

std::filesystem::path nativePath(const QString &file)
{
    return session::pathOfText(QFileInfo(file).absoluteFilePath());
}

std::optional<engine::Configuration> openFile(const QString &file)
{
    try {
        return settings::OpenConfiguration(nativePath(file));
    } catch (const settings::Error &failure) {
        error(session::settingsMessage(QString::fromUtf8(failure.what())));
    }
    return std::nullopt;
}

// A field as it can be shown on one line: line breaks and tabs as \r, \n, \t.
QString shownValue(const std::string &value)
{
    QString text = QString::fromStdString(value);
    text.replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n")).replace(u'\t', QLatin1String("\\t"));
    return text;
}

QString columnWords(lists::Column column)
{
    switch (column) {
    case lists::Column::Satellite: return QCoreApplication::translate("cli", "satellite");
    case lists::Column::Name: return QCoreApplication::translate("cli", "name");
    case lists::Column::Transponder: return QCoreApplication::translate("cli", "transponder");
    case lists::Column::Frequency: return QCoreApplication::translate("cli", "frequency");
    case lists::Column::Polarisation: return QCoreApplication::translate("cli", "polarisation");
    case lists::Column::SymbolRate: break;
    }
    return QCoreApplication::translate("cli", "symbol rate");
}

// Why the row was refused, after "LIST.csv:7: frequency: ".
QString reasonText(const lists::Refusal &refusal)
{
    const QString value = shownValue(refusal.value);
    switch (refusal.reason) {
    case lists::Reason::NotANumber: return QCoreApplication::translate("cli", "'%1' is not a number").arg(value);
    case lists::Reason::SatelliteOutOfRange:
        return QCoreApplication::translate("cli", "'%1' is not a satellite from %2 to %3")
            .arg(value)
            .arg(refusal.least)
            .arg(refusal.most);
    case lists::Reason::TransponderOutOfRange:
        return QCoreApplication::translate("cli", "'%1' is not a transponder from %2 to %3")
            .arg(value)
            .arg(refusal.least)
            .arg(refusal.most);
    case lists::Reason::ValueOutOfRange:
        return QCoreApplication::translate("cli", "'%1' is outside what the meter holds (%2 to %3)")
            .arg(value)
            .arg(refusal.least)
            .arg(refusal.most);
    case lists::Reason::NotAPolarisation:
        return QCoreApplication::translate("cli", "'%1' is not a polarisation (H or V)").arg(value);
    case lists::Reason::NameTooLong:
        return QCoreApplication::translate("cli", "'%1' is longer than the %2 characters a name may have")
            .arg(value)
            .arg(refusal.most);
    case lists::Reason::NameNotInCodePage:
        return QCoreApplication::translate("cli", "'%1' has a character the program cannot store (Windows-1254)")
            .arg(value);
    case lists::Reason::NameHasControl:
        return QCoreApplication::translate("cli", "'%1' holds a line break or another control character").arg(value);
    case lists::Reason::MissingValue:
        return QCoreApplication::translate("cli", "empty, but the row needs it");
    case lists::Reason::ExtraField:
        return QCoreApplication::translate("cli", "'%1' is in a field the header does not name").arg(value);
    case lists::Reason::UnclosedQuote: break;
    }
    return QCoreApplication::translate("cli", "a quote opened in this row is not closed before the end of the file");
}

QString refusalText(const QString &list, const lists::Refusal &refusal)
{
    const QString place = QStringLiteral("%1:%2").arg(list).arg(refusal.line);
    if (!refusal.column)
        return QStringLiteral("%1: %2").arg(place, reasonText(refusal));
    return QStringLiteral("%1: %2: %3").arg(place, QString::fromStdString(refusal.header), reasonText(refusal));
}

QString fileRefusalText(const lists::FileRefusal &refusal)
{
    const auto named = [](lists::Column column) {
        return QStringLiteral("\"%1\"").arg(QString::fromLatin1(lists::columnName(column, lists::HeaderLanguage::English)));
    };
    switch (refusal.reason) {
    case lists::FileReason::NoHeader: return QCoreApplication::translate("cli", "it has no header line");
    case lists::FileReason::MissingColumn:
        return QCoreApplication::translate("cli", "its header has no column %1 (in Turkish %2)")
            .arg(named(refusal.column),
                 QStringLiteral("\"%1\"").arg(
                     QString::fromLatin1(lists::columnName(refusal.column, lists::HeaderLanguage::Turkish))));
    case lists::FileReason::DuplicateColumn:
        return QCoreApplication::translate("cli", "its header names the column %1 twice").arg(named(refusal.column));
    case lists::FileReason::NoValueColumn: break;
    }
    return QCoreApplication::translate("cli", "its header names no column to take: name, frequency, polarisation or "
                                              "symbol_rate");
}

QString changeText(const lists::Change &change)
{
    if (!change.transponder)
        return QCoreApplication::translate("cli", "SAT%1 %2: %3 -> %4")
            .arg(change.satellite)
            .arg(columnWords(change.field), shownValue(change.before), shownValue(change.after));
    return QCoreApplication::translate("cli", "SAT%1 TP%2 %3: %4 -> %5")
        .arg(change.satellite)
        .arg(change.transponder)
        .arg(columnWords(change.field), shownValue(change.before), shownValue(change.after));
}

}  // namespace

int runShowCsv(const Options &options)
{
    const std::optional<engine::Configuration> config = openFile(options.file);
    if (!config)
        return kRefused;
    const QString decimalPoint = QLocale::system().decimalPoint();
    const char separator = options.separator.value_or(
        lists::separatorFor(decimalPoint.isEmpty() ? U'.' : static_cast<char32_t>(decimalPoint.at(0).unicode())));
    writeBytes(stdout, lists::exportList(*config, separator,
                                         options.turkishHeader ? lists::HeaderLanguage::Turkish
                                                               : lists::HeaderLanguage::English));
    return kDone;
}

int runImport(const Options &options)
{
    const QString list = QDir::toNativeSeparators(options.file);
    const QString into = QDir::toNativeSeparators(options.into);
    QFile file(options.file);
    if (!file.open(QIODevice::ReadOnly)) {
        error(QCoreApplication::translate("cli", "%1: cannot be read: %2").arg(list, file.errorString()));
        return kRefused;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error(QCoreApplication::translate("cli", "%1: cannot be read: %2").arg(list, file.errorString()));
        return kRefused;
    }

    // A configuration file that is there is read as File > Open reads it; a
    // new one starts from the defaults.
    engine::Configuration config;
    if (QFileInfo::exists(options.into)) {
        const std::optional<engine::Configuration> opened = openFile(options.into);
        if (!opened)
            return kRefused;
        config = *opened;
    }

    const lists::ImportResult result =
        lists::importList(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), config);
    if (result.fileRefused) {
        error(QCoreApplication::translate("cli", "%1: nothing was taken: %2")
                  .arg(list, fileRefusalText(*result.fileRefused)));
        return kRefused;
    }
    for (const lists::Refusal &refusal : result.refused)
        print(stderr, refusalText(list, refusal) + u'\n');
    if (result.rowsTaken == 0) {
        error(QCoreApplication::translate("cli", "%1: no row could be taken; %2 was not written").arg(list, into));
        return kRefused;
    }

    try {
        settings::SaveConfiguration(nativePath(options.into), result.config);
    } catch (const settings::Error &failure) {
        error(session::settingsMessage(QString::fromUtf8(failure.what())));
        return kRefused;
    }
    QString text;
    for (const lists::Change &change : result.changes)
        text += changeText(change) + u'\n';
    text += QCoreApplication::translate("cli", "%1 of %2 rows taken into %3, %4 values changed")
                .arg(result.rowsTaken)
                .arg(result.rows)
                .arg(into)
                .arg(result.changes.size()) +
            u'\n';
    print(stdout, text);
    return result.refused.empty() ? kDone : kRefused;
}

}  // namespace cli
