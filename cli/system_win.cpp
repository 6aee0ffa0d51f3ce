#include "cli/system.h"

#include "serial/portinfo.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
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

void onEnter(std::function<void()> typed)
{
    // The console's input has no handle the event loop can wait on; a thread
    // of its own reads it and hands each line to the main thread.
    std::thread([typed = std::move(typed)] {
        std::string line;
        while (std::getline(std::cin, line))
            QMetaObject::invokeMethod(QCoreApplication::instance(), typed, Qt::QueuedConnection);
    }).detach();
}

QString deviceIdentity(const QString &device)
{
    for (const serial::PortInfo &port : serial::presentPorts()) {
        if (serial::sameDevicePath(serial::windowsDevicePath(device), port.device) || port.isOpenedBy(device))
            return port.device;
    }
    return {};
}

void writeBytes(std::FILE *stream, std::string_view bytes)
{
    std::fflush(stream);
    const int mode = _setmode(_fileno(stream), _O_BINARY);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
    if (mode != -1)
        _setmode(_fileno(stream), mode);
}

}  // namespace cli
