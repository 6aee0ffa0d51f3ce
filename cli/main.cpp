// velmora-cli: the upload of the window's Send and a look at configuration
// files, from a terminal or a script, on Qt Core alone; the sheet of what
// was sent on Qt Gui, offscreen.

#include "app/commandline.h"
#include "app/console.h"
#include "cli/commands.h"
#include "cli/exitcodes.h"
#include "cli/language.h"
#include "cli/lists.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/sheetcommand.h"

#include <QCoreApplication>
#include <QLocale>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    // Text in a PDF takes Qt Gui's fonts, and so a QGuiApplication, which
    // the commands that draw a sheet get on the offscreen platform, so that
    // they need no display either; every other command keeps to Qt Core.
    std::unique_ptr<QCoreApplication> application;
    if (cli::drawsSheet(argc, argv))
        application = cli::offscreenApplication(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    const settings::LoadedSettings configDat = cli::loadConfigDat();
    cli::installTranslators(cli::languageCode(configDat.language, QLocale::system().uiLanguages()));

    const cli::ParsedOptions parsed = cli::parseOptions(app::programArguments(argc, argv));
    if (!parsed.options) {
        cli::print(stderr, QStringLiteral("velmora-cli: %1\n\n%2").arg(parsed.error, cli::helpText()));
        return cli::kUsage;
    }
    const cli::Options &options = *parsed.options;
    switch (options.command) {
    case cli::Options::Command::Help: cli::print(stdout, cli::helpText()); return cli::kDone;
    case cli::Options::Command::Version:
        cli::print(stdout, QStringLiteral("velmora-cli %1\n").arg(app::programVersion()));
        return cli::kDone;
    case cli::Options::Command::Send: return cli::runSend(options, configDat);
    case cli::Options::Command::Check: return cli::runCheck(options);
    case cli::Options::Command::Show: return options.csv ? cli::runShowCsv(options) : cli::runShow(options);
    case cli::Options::Command::Frames: return cli::runFrames(options);
    case cli::Options::Command::Ports: return cli::runPorts(options);
    case cli::Options::Command::Sheet: return cli::runSheet(options);
    case cli::Options::Command::Import: return cli::runImport(options);
    }
    return cli::kUsage;
}
