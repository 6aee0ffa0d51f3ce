#include "cli/system.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

#include <io.h>

#include <utility>

namespace cli {

namespace {

std::function<void()> stopCall;

BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    // The handler runs on a thread of its own; the stop runs on the main one.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (stopCall)
                stopCall();
        },
        Qt::QueuedConnection);
    // A closing console ends the process when the handler returns, so give
    // the main thread a moment to drop DTR and close the port.
    if (event == CTRL_CLOSE_EVENT)
        Sleep(1000);
    return TRUE;
}

}  // namespace

bool isTerminal(std::FILE *stream)
{
    return _isatty(_fileno(stream)) != 0;
}

void onInterrupt(std::function<void()> stop)
{
    stopCall = std::move(stop);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

}  // namespace cli
