#include "cli/system.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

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
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace cli
