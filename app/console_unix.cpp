/*
 * Copies argv into Qt strings and leaves the output streams as they are.
 */
#include "console.h"

namespace app {

QStringList programArguments(int argc, char *argv[])
{
    QStringList arguments;
    arguments.reserve(argc);
    // With argc 0 the list stays empty, which parseCommandLine's programName allows for.
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    return arguments;
}

void attachToParentConsole() {}

}  // namespace app
