#pragma once

// What the window's status line and the console program both say of an
// upload, in one place and one translation context, so that the two never
// word the same thing apart.

#include "engine/stallwatch.h"

#include <QString>

namespace session {

// "sending slot 12 of 63".
QString sendingSlotText(int slot);
// "download complete".
QString downloadCompleteText();
// "not open (no such device); nothing was sent; <what is present>": a Send
// on a port that is not open.
QString notOpenText(const QString &portState, const QString &presentPorts);
// "open at 9600 baud; nothing was sent: <why>": a Send refused before any
// frame went out.
QString refusedText(const QString &portState, const QString &reason);

// What to do about a stall, as the program that says it lets the user.
enum class StallAdvice {
    CheckTheLine,  // "check the cable and the meter"
    OrSendAgain,   // the same, "then press Send to start over"
};
// "sending slot 12 of 63: no answer from the meter for 2 s; check the cable
// and the meter", with "; 3 damaged answers ignored" when some came.
QString stallText(const engine::Stall &stall, StallAdvice advice);

}  // namespace session
