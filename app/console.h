#pragma once

#include <QStringList>

namespace app {

// The arguments the program was started with, its own path first, decoded as
// the system passes them: argv in the locale's encoding on POSIX systems, the
// wide command line on Windows, where argv may have lost characters.
QStringList programArguments(int argc, char *argv[]);

// Makes standard output and standard error reach the console the program was
// started from. A Windows program built for the window subsystem has none of
// its own, so --help would print nowhere; elsewhere they are already there.
void attachToParentConsole();

}  // namespace app
