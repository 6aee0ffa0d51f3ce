#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// What the command line asks of the program. It is read before anything that
// needs a display is made, so --help and --version work in a console or over
// SSH.
struct CommandLine {
    enum class Action {
        Run,          // start the window
        ShowHelp,     // print text to standard output and end with exitCode
        ShowVersion,  // print text to standard output and end with exitCode
        UsageError,   // print text to standard error and end with exitCode
    };

    Action action = Action::Run;
    // The configuration file named on the command line, to open after
    // start-up; none when no file was named, and the window then works on
    // config.dat alone. The window does not open it yet.
    std::optional<QString> file;
    // What to print for every action but Run: the help, the version line, or
    // the error followed by the usage.
    QString text;
    int exitCode = 0;
};

// The version the program reports, from the project's single version number.
QString programVersion();

// The line of both programs' --help that says where config.dat is, ending
// in a line break: the path as session/configlocation.h gives it, or why the
// program cannot tell.
QString settingsLine();

// Reads the arguments, the program's own path first, as the user gave them.
CommandLine parseCommandLine(const QStringList &arguments);

}  // namespace app
