#pragma once

// What the console program needs of the system that Qt Core does not give:
// whether a stream is a terminal, and a clean stop on Ctrl+C.

#include <cstdio>
#include <functional>

namespace cli {

// Whether stream (stdin, stderr) is a terminal or console, not a file or pipe.
bool isTerminal(std::FILE *stream);

// From now on Ctrl+C (SIGINT, and SIGTERM where the system has it; on
// Windows also the console's close) calls stop on the main thread's event
// loop instead of ending the program. Needs a running QCoreApplication.
void onInterrupt(std::function<void()> stop);

}  // namespace cli
