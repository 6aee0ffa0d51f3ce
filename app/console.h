#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>

namespace app {

// The arguments the program was started with, its own path first, decoded as
// the system passes them: argv as UTF-8 on POSIX systems, the wide command
// line on Windows, where argv may have lost characters. On POSIX systems a
// byte that is no part of a UTF-8 character (a name from an 8-bit system)
// is kept in the text as the lone surrogate U+DC00 plus its value, so that
// argumentPath gives the name back.
QStringList programArguments(int argc, char *argv[]);

// The path an argument of programArguments names, by the bytes the program
// was given on POSIX systems; with the system's separators on Windows.
std::filesystem::path argumentPath(const QString &argument);

// Makes standard output and standard error reach the console the program was
// started from. A Windows program built for the window subsystem has none of
// its own, so --help would print nowhere; elsewhere they are already there.
void attachToParentConsole();

}  // namespace app
