#include "commandline.h"

#include "session/configlocation.h"
#include "settings/error.h"
#include "settings/location.h"
#include "text/version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace app {

namespace {

// The exit code of a command line the program does not understand, as most
// command-line tools use for a usage error.
constexpr int usageErrorExitCode = 2;

QString programName(const QStringList &arguments)
{
    // The name the program was started by, without its folder and, as Qt
    // names a Windows program, without ".exe".
    if (arguments.isEmpty() || arguments.constFirst().isEmpty())
        return QStringLiteral("velmora-downloader");
    QString name = QFileInfo(arguments.constFirst()).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString usageText(const QCommandLineParser &parser, const QStringList &arguments)
{
    // Without an application object QCommandLineParser cannot know the
    // program's name and puts a placeholder in its place; with one it prints
    // the whole path. Either way the usage line names the program as typed.
    QString text = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    const qsizetype nameEnd = text.indexOf(QStringLiteral(" [options]"));
    if (text.startsWith(usage) && nameEnd > usage.size())
        text.replace(usage.size(), nameEnd - usage.size(), programName(arguments));
    return text;
}

}  // namespace

QString settingsLine()
{
    QString where;
    try {
        where = QDir::toNativeSeparators(QString::fromStdString(settings::displayPath(session::configDatPath())));
    } catch (const settings::Error &failure) {
        where = QString::fromUtf8(failure.what());
    }
    return QCoreApplication::translate("app", "Settings: %1").arg(where) + QLatin1Char('\n');
}

QString programVersion()
{
    return QString::fromLatin1(text::kProgramVersion);
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prepares the configuration of a satellite meter and loads it into the meter over a serial port."));
    // Our own help option rather than addHelpOption, whose --help-all would
    // list Qt's options among the program's.
    const QCommandLineOption helpOption({QStringLiteral("?"), QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Displays this help."));
    parser.addOption(helpOption);
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The configuration file to open after start-up."),
                                 QStringLiteral("[file]"));

    // QApplication reads its own options from the same arguments afterwards
    // (-platform offscreen, -style fusion): they are taken here and left to
    // it, and spelt with one dash as Qt spells them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
                             "qwindowicon", "icon", "qwindowtitle", "title", "session", "display", "name", "style",
                             "stylesheet", "qmljsdebugger"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    CommandLine result;
    const auto usageError = [&](const QString &message) {
        result.action = CommandLine::Action::UsageError;
        result.exitCode = usageErrorExitCode;
        result.text = message + QLatin1Char('\n') + QLatin1Char('\n') + usageText(parser, arguments);
        return result;
    };

    // Options come first in QCommandLineParser's own order: an unknown one is
    // an error even beside --help, so a mistyped option is never ignored.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption)) {
        result.action = CommandLine::Action::ShowHelp;
        result.text = usageText(parser, arguments) + QLatin1Char('\n') + settingsLine();
        return result;
    }
    if (parser.isSet(versionOption)) {
        result.action = CommandLine::Action::ShowVersion;
        result.text = programName(arguments) + QLatin1Char(' ') + programVersion() + QLatin1Char('\n');
        return result;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return usageError(QStringLiteral("Only one file can be opened: %1 were named.").arg(positional.size()));
    if (positional.size() == 1)
        result.file = positional.constFirst();
    return result;
}

}  // namespace app
