/*
 * Brings signals and typed lines into Qt's event loop on a POSIX system, and answers small
 * questions about streams and device names. A signal handler writes one byte to a pipe, and a
 * socket notifier on the other end runs the callback as ordinary event loop code. Both notifiers
 * belong to the application object, so it must exist before they are set up.
 */
#include "cli/system.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace cli {

namespace {

int stopPipe[2] = {-1, -1};

void onSignal(int)
{
    // Only a write is safe in a signal handler; the event loop reads it.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

}  // namespace

bool isTerminal(std::FILE *stream)
{
    return ::isatty(::fileno(stream)) == 1;
}

void onInterrupt(std::function<void()> stop)
{
    if (stopPipe[0] < 0) {
        if (::pipe(stopPipe) != 0)
            return;
        // Programs started through exec do not inherit the pipe. The write end does not block, so
        // a full pipe cannot hang the handler; the bytes already waiting still wake the loop.
        for (const int end : stopPipe)
            ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(stopPipe[1], F_SETFL, O_NONBLOCK);
    }
    auto *notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [stop = std::move(stop)] {
        char bytes[16];
        [[maybe_unused]] const ssize_t count = ::read(stopPipe[0], bytes, sizeof bytes);
        stop();
    });
    // The handlers go in last, so that the pipe is open before onSignal can write to it.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void onEnter(std::function<void()> typed)
{
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, typed = std::move(typed)] {
        char bytes[256];
        const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (count <= 0) {
            // Ended input stays readable, so an enabled notifier would fire without end.
            notifier->setEnabled(false);  // the input has ended
            return;
        }
        if (std::memchr(bytes, '\n', static_cast<std::size_t>(count)))
            typed();
    });
}

QString deviceIdentity(const QString &device)
{
    // A name without a folder is one in /dev, as Qt Serial Port takes it.
    const QString path = device.contains(QLatin1Char('/')) ? device : QStringLiteral("/dev/") + device;
    // Links are followed to the real path, and a path that does not exist gives an empty string.
    return QFileInfo(path).canonicalFilePath();
}

void writeBytes(std::FILE *stream, std::string_view bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

}  // namespace cli
