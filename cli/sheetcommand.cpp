/*
 * Draws the PDF sheet of a configuration, as a command of its own or after an upload, and sets up
 * the Qt application that drawing needs. The raw arguments are scanned before an application
 * exists, since the answer decides which kind main() makes. Both ways of drawing fill a SheetInput
 * and end in one shared write step, which prints the reason on failure; only the one after an
 * upload adds how that upload ended.
 */
#include "cli/sheetcommand.h"

#include "cli/exitcodes.h"
#include "cli/fileaccess.h"
#include "cli/progress.h"
#include "session/messages.h"
#include "session/pathtext.h"
#include "settings/configfile.h"
#include "settings/error.h"
#include "sheet/sheet.h"
#include "sheet/uploadoutcome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace cli {

namespace {

bool writeSheet(const QString &path, sheet::SheetInput input)
{
    QString why;
    if (sheet::Sheet(std::move(input)).write(path, &why))
        return true;
    error(QCoreApplication::translate("cli", "the sheet was not written to %1: %2")
              .arg(QDir::toNativeSeparators(path), why));
    return false;
}

}  // namespace

bool drawsSheet(int argc, char *argv[])
{
    bool commandSeen = false;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        // Length 8 takes in the equals sign, so --sheet=a.pdf matches and --sheets does not.
        if (std::strcmp(argument, "--sheet") == 0 || std::strncmp(argument, "--sheet=", 8) == 0)
            return true;
        // The command is the first argument that is no option.
        if (!commandSeen && argument[0] != '-') {
            if (std::strcmp(argument, "sheet") == 0)
                return true;
            // Later names are not commands: in "check sheet" the file is called sheet, and nothing
            // is drawn.
            commandSeen = true;
        }
    }
    return false;
}

// argc is a reference because Qt keeps it for the application's whole life; the caller's variable
// must outlive the result.
std::unique_ptr<QCoreApplication> offscreenApplication(int &argc, char *argv[])
{
    // Must come before the constructor, which picks the platform plugin; it replaces a value
    // already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt Gui's remarks while it starts (XDG_RUNTIME_DIR not set, as under
    // cron or su) would come before the command's own words on standard
    // error, and concern no sheet; only its errors are said.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        });
    auto application = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(previous);
    return application;
}

int runSheet(const Options &options)
{
    std::optional<engine::Configuration> config;
    try {
        // By the name's own bytes, which need not be UTF-8 on Linux.
        config = settings::OpenConfiguration(session::pathOfText(QFileInfo(options.file).absoluteFilePath()));
    } catch (const settings::Error &failure) {
        // A configuration that cannot be opened ends the command before the output is touched.
        error(session::settingsMessage(QString::fromUtf8(failure.what())));
        return kRefused;
    }
    sheet::SheetInput input;
    input.configuration = *config;
    input.fileName = options.file;
    input.time = QDateTime::currentDateTime();
    if (!writeSheet(options.output, std::move(input)))
        return kRefused;
    print(stdout, QCoreApplication::translate("cli", "%1: the sheet is written to %2")
                          .arg(QDir::toNativeSeparators(options.file), QDir::toNativeSeparators(options.output)) +
                      u'\n');
    return kDone;
}

// Draws from the configuration passed in and does not open the file again. input.time is when the
// sheet is made, while started goes into the outcome. On false the message has been printed, and
// the exit code is left to the caller.
bool writeSheetAfterUpload(const QString &path, const QString &file, const engine::Configuration &config,
                           session::Upload::Result result, const engine::UploadSummary &summary,
                           const QString &port, const QString &device, const QDateTime &started)
{
    sheet::SheetInput input;
    input.configuration = config;
    input.fileName = file;
    input.time = QDateTime::currentDateTime();
    input.upload = sheet::outcomeOf(result, summary, port, device, started);
    return writeSheet(path, std::move(input));
}

}  // namespace cli
