#include "app/commandline.h"
#include "app/console.h"
#include "serial/commportdriver.h"
#include "session/configlocation.h"
#include "settings/error.h"
#include "ui/errorbox.h"
#include "ui/language.h"
#include "ui/main.h"
#include "ui/programicon.h"
#include "ui/startupstyle.h"

#include <QApplication>
#include <QTimer>
#include <QMessageBox>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

int main(int argc, char *argv[])
{
    // Read before QApplication is made, which needs a display, so that --help
    // and --version work in a console or over SSH.
    const app::CommandLine commandLine = app::parseCommandLine(app::programArguments(argc, argv));
    if (commandLine.action != app::CommandLine::Action::Run) {
        app::attachToParentConsole();
        std::FILE *stream = commandLine.action == app::CommandLine::Action::UsageError ? stderr : stdout;
        std::fputs(commandLine.text.toLocal8Bit().constData(), stream);
        std::fflush(stream);
        return commandLine.exitCode;
    }

    QApplication application(argc, argv);
    // Settings live where the build says (session/configlocation.h): beside
    // the executable, or per user when installed; a program that cannot tell
    // where that is says so and ends, rather than keep them anywhere else.
    std::filesystem::path settingsFile;
    try {
        settingsFile = session::configDatPath();
    } catch (const settings::Error &failure) {
        // The window, which carries the icon and the language otherwise, is
        // never made; without config.dat the language is the system's.
        QApplication::setWindowIcon(ui::programIcon());
        ui::Language language;
        language.apply(ui::Language::Choice::System);
        QMessageBox::critical(nullptr, ui::programTitle(), ui::errorBoxText(QString::fromUtf8(failure.what())));
        return 1;
    }
    ui::useStartupStyle();
    TCommPortDriver CPD;
    TForm1 form(settingsFile, &CPD);
    form.show();
    // The file named on the command line opens once config.dat is loaded and
    // the window shows, as File > Open would open it; without one, the file
    // in use when the window last closed opens again. The name keeps the
    // bytes it was given, which need not be UTF-8 on Linux.
    std::optional<std::filesystem::path> named;
    if (commandLine.file) {
        std::error_code error;
        std::filesystem::path file = app::argumentPath(*commandLine.file);
        if (std::filesystem::path full = std::filesystem::absolute(file, error); !error)
            file = std::move(full);
        named = file.lexically_normal().make_preferred();
    }
    QTimer::singleShot(0, &form, [&form, named] { form.openAtStart(named); });
    return application.exec();
}
