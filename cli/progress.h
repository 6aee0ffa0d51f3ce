#pragma once

// What send says on standard error while it runs. On a terminal one line is
// redrawn in place: the slot, a bar and the seconds so far. Elsewhere (a
// pipe, a file) plain lines: the start, every 16th slot and the end, and
// never a carriage return. Quiet says only what went wrong.

#include "engine/stallwatch.h"

#include <QString>

#include <cstdint>
#include <cstdio>

namespace cli {

// Text as the console takes it, flushed at once.
void print(std::FILE *stream, const QString &text);

class Progress {
public:
    // brief: a line for each meter of --repeat rather than for each upload's
    // start and slots, when not on a terminal.
    Progress(std::FILE *stream, bool terminal, bool quiet, bool brief = false);

    void started(const QString &what);
    void slotSent(int slot, std::int64_t elapsedMs);
    void stalled(const engine::Stall &stall);
    // The last line; an error is said even when quiet.
    void ended(const QString &line, bool error);

private:
    void redraw(const QString &line);
    void line(const QString &text);

    std::FILE *stream_;
    bool terminal_;
    bool quiet_;
    bool brief_;
    qsizetype drawn_ = 0;  // the length of the line drawn in place, 0 when none is
};

}  // namespace cli
