/*
 * Opens a configuration file for the commands, turning a failure into one line on standard error
 * and an empty result.
 */
#include "cli/fileaccess.h"

#include "cli/progress.h"
#include "session/messages.h"
#include "session/pathtext.h"
#include "settings/configfile.h"
#include "settings/error.h"

#include <QFileInfo>

namespace cli {

void error(const QString &text)
{
    print(stderr, QStringLiteral("velmora-cli: %1\n").arg(text));
}

std::filesystem::path nativePath(const QString &file)
{
    // Made absolute first, so a relative name is taken from the current directory.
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

}  // namespace cli
