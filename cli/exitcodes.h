#pragma once

// What velmora-cli's exit code says, each failure its own, so that a script
// can tell them apart; --help lists them.

namespace cli {

enum ExitCode : int {
    kDone = 0,           // done; for send, the upload is complete
    kRefused = 1,        // nothing sent: the file cannot be read, or a value does not fit the meter
    kUsage = 2,          // the command line is not understood
    kPortNotOpened = 3,  // the port could not be opened
    kNoAnswer = 4,       // no answer from the meter for --timeout seconds
    kPortLost = 5,       // the port was lost during the upload
    kInterrupted = 130,  // Ctrl+C or SIGTERM: stopped, DTR dropped, port closed
};

}  // namespace cli
