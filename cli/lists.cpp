/*
 * Carries transponder lists between CSV and configuration files: one command prints a
 * configuration's list on standard output, the other takes a list into a configuration file. An
 * import goes in stages: read the list, open or start the configuration, merge, save. A failure
 * before the save leaves the configuration file as it was.
 */
#include "cli/lists.h"

#include "cli/exitcodes.h"
#include "cli/fileaccess.h"
#include "cli/progress.h"
#include "cli/system.h"
#include "lists/transponderlist.h"
#include "session/listwords.h"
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

// Puts the place first, then the reason; a refusal with no column leaves out the header, giving
// "list.csv:7: reason" instead of "list.csv:7: header: reason".
QString refusalText(const QString &list, const lists::Refusal &refusal)
{
    const QString place = QStringLiteral("%1:%2").arg(list).arg(refusal.line);
    if (!refusal.column)
        return QStringLiteral("%1: %2").arg(place, session::listReasonText(refusal));
    return QStringLiteral("%1: %2: %3")
        .arg(place, QString::fromStdString(refusal.header), session::listReasonText(refusal));
}

}  // namespace

int runShowCsv(const Options &options)
{
    const std::optional<engine::Configuration> config = openFile(options.file);
    if (!config)
        return kRefused;
    const char separator = options.separator.value_or(session::listSeparatorFor(QLocale::system()));
    // The help promises UTF-8, so the list goes out as bytes; print() would turn it into the local
    // 8-bit encoding.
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
    // readAll() returns what it got before a failure, so only error() tells a short read from a
    // whole list.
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
                  .arg(list, session::listFileRefusalText(*result.fileRefused)));
        return kRefused;
    }
    for (const lists::Refusal &refusal : result.refused)
        print(stderr, refusalText(list, refusal) + u'\n');
    // Stopping here keeps an existing file as it was and makes no new one; the refused rows are
    // already named.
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
    // The changes are told only after the save, so a failed save prints none of them on standard
    // output.
    QString text;
    for (const lists::Change &change : result.changes)
        text += session::listChangeText(change) + u'\n';
    text += QCoreApplication::translate("cli", "%1 of %2 rows taken into %3, %4 values changed")
                .arg(result.rowsTaken)
                .arg(result.rows)
                .arg(into)
                .arg(result.changes.size()) +
            u'\n';
    print(stdout, text);
    // One refused row is enough for kRefused although the rest is saved: with 8 of 10 rows taken
    // and 2 refused, the file is written and a script still sees the refusal.
    return result.refused.empty() ? kDone : kRefused;
}

}  // namespace cli
