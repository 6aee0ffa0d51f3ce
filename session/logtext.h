#pragma once

// The transfer log's text, line for line as the window's transfer log shows
// and saves it, for a console or a file: the time since Send in ms, the
// direction, the bytes in hex ("FA 10 00 2E 8F 5F 7C 92") and what they are.
// The words are the window's own, in the same translation context, so that a
// log reads the same from either.

#include "engine/transferlog.h"

#include <QString>

namespace session {

// One record as a line, without its line break.
QString transferLogLine(const engine::LogRecord &record);

// Every record kept, one line each ending in a newline, after a line saying
// how many earlier ones the bound dropped, and for an upload still waiting,
// its summary as of now: what the window's Save writes.
QString transferLogText(const engine::TransferLog &log);

}  // namespace session
