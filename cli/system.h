#pragma once

// What the console program needs of the system that Qt Core does not give:
// whether a stream is a terminal, and a clean stop on Ctrl+C.

#include <QString>

#include <cstdio>
#include <functional>
#include <string_view>

namespace cli {

// Whether stream (stdin, stderr) is a terminal or console, not a file or pipe.
bool isTerminal(std::FILE *stream);

// From now on Ctrl+C (SIGINT, and SIGTERM where the system has it; on
// Windows also the console's close) calls stop on the main thread's event
// loop instead of ending the program. Needs a running QCoreApplication.
void onInterrupt(std::function<void()> stop);

// From now on each line typed on standard input calls typed on the main
// thread's event loop.
void onEnter(std::function<void()> typed);

// What device names now, so that another device in its place (a re-pointed
// link, another adapter) tells from the one before: its resolved path on
// POSIX systems, the COM port present on Windows; empty when it is not there.
QString deviceIdentity(const QString &device);

// Writes bytes to stream as they are, a file's own line breaks included:
// without the CR that Windows' text mode puts before each LF.
void writeBytes(std::FILE *stream, std::string_view bytes);

}  // namespace cli
