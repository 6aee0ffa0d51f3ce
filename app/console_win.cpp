#include "console.h"

#include <QDir>

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

namespace app {

QStringList programArguments(int argc, char *argv[])
{
    // argv holds the command line in the ANSI code page, where a file name
    // may not fit; the wide command line has it whole.
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        QStringList arguments;
        for (int index = 0; index < argc; ++index)
            arguments.append(QString::fromLocal8Bit(argv[index]));
        return arguments;
    }
    QStringList arguments;
    arguments.reserve(count);
    for (int index = 0; index < count; ++index)
        arguments.append(QString::fromWCharArray(wide[index]));
    LocalFree(wide);
    return arguments;
}

std::filesystem::path argumentPath(const QString &argument)
{
    return std::filesystem::path(QDir::toNativeSeparators(argument).toStdWString());
}

namespace {

bool hasStream(DWORD which)
{
    // A handle inherited from a redirection (a file, a pipe) is used as it
    // is, so `velmora-downloader --help > help.txt` writes to the file.
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void attachToParentConsole()
{
    const bool hasOutput = hasStream(STD_OUTPUT_HANDLE);
    const bool hasError = hasStream(STD_ERROR_HANDLE);
    if (hasOutput && hasError)
        return;
    // Started from Explorer there is no console to attach to, and nothing is
    // printed.
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    FILE *reopened = nullptr;
    if (!hasOutput)
        freopen_s(&reopened, "CONOUT$", "w", stdout);
    if (!hasError)
        freopen_s(&reopened, "CONOUT$", "w", stderr);
}

}  // namespace app
