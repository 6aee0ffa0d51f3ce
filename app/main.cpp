#include "app/commandline.h"
#include "app/console.h"
#include "serial/commportdriver.h"
#include "settings/error.h"
#include "settings/location.h"
#include "ui/errorbox.h"
#include "ui/language.h"
#include "ui/main.h"
#include "ui/programicon.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QMessageBox>

#include <cstdio>
#include <filesystem>
#include <optional>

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
    // Settings live beside the executable, so each copy of the program keeps
    // its own; a program that cannot tell where it is says so and ends,
    // rather than keep them anywhere else.
    std::filesystem::path settingsFile;
    try {
        settingsFile = settings::settingsFilePath();
    } catch (const settings::Error &failure) {
        // The window, which carries the icon and the language otherwise, is
        // never made; without config.dat the language is the system's.
        QApplication::setWindowIcon(ui::programIcon());
        ui::Language language;
        language.apply(ui::Language::Choice::System);
        QMessageBox::critical(nullptr, ui::programTitle(), ui::errorBoxText(QString::fromUtf8(failure.what())));
        return 1;
    }
    TCommPortDriver CPD;
    TForm1 form(settingsFile, &CPD);
    form.show();
    // The file named on the command line opens once config.dat is loaded and
    // the window shows, as File > Open would open it; without one, the file
    // in use when the window last closed opens again.
    std::optional<std::filesystem::path> named;
    if (commandLine.file)
        named = std::filesystem::path(
            QDir::toNativeSeparators(QFileInfo(*commandLine.file).absoluteFilePath()).toStdU16String());
    QTimer::singleShot(0, &form, [&form, named] { form.openAtStart(named); });
    return application.exec();
}
