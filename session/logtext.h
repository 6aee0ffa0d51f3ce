#pragma once

// The transfer log's text, as the window shows and saves it and as the
// console program writes it: the time since Send in ms, the direction, the
// bytes in hex ("FA 10 00 2E 8F 5F 7C 92") and what they are, each upload
// after a heading of its own, and a saved log after a heading naming the
// program, the time, the file and the port in use. Every line is said in the
// language in effect when it is made.

#include "engine/transferlog.h"

#include <QDateTime>
#include <QString>

namespace session {

// One record as a line, without its line break.
QString transferLogLine(const engine::LogRecord &record);

// What a saved log starts with: the program's version and the time at, then
// the file and the port in use as the log was told them, each line ending in
// a newline.
QString transferLogHeading(const engine::TransferLog &log, const QDateTime &at);

// The heading, then a line saying how many earlier records the bound
// dropped, every record kept, one line each ending in a newline, and for an
// upload still waiting, its summary as of now: what Copy all, Save and the
// console program's --log write.
QString transferLogText(const engine::TransferLog &log, const QDateTime &at = QDateTime::currentDateTime());

}  // namespace session
