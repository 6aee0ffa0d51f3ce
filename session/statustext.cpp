#include "session/statustext.h"

#include <QCoreApplication>

namespace session {

QString sendingSlotText(int slot)
{
    return QCoreApplication::translate("session::StatusText", "sending slot %1 of 63").arg(slot);
}

QString downloadCompleteText()
{
    return QCoreApplication::translate("session::StatusText", "download complete");
}

QString notOpenText(const QString &portState, const QString &presentPorts)
{
    return QCoreApplication::translate("session::StatusText", "not open (%1); nothing was sent; %2")
        .arg(portState, presentPorts);
}

QString refusedText(const QString &portState, const QString &reason)
{
    return QCoreApplication::translate("session::StatusText", "%1; nothing was sent: %2").arg(portState, reason);
}

QString stallText(const engine::Stall &stall, StallAdvice advice)
{
    // Whole sentences, so that a translation may order each as it needs.
    QString text = advice == StallAdvice::OrSendAgain
                       ? QCoreApplication::translate("session::StatusText",
                                                     "sending slot %1 of 63: no answer from the meter for %2 s; check "
                                                     "the cable and the meter, then press Send to start over")
                       : QCoreApplication::translate(
                             "session::StatusText",
                             "sending slot %1 of 63: no answer from the meter for %2 s; check the cable and the meter");
    text = text.arg(stall.slot).arg(stall.seconds);
    if (stall.damagedAnswers == 1)
        text += QCoreApplication::translate("session::StatusText", "; 1 damaged answer ignored");
    else if (stall.damagedAnswers > 1)
        text += QCoreApplication::translate("session::StatusText", "; %n damaged answers ignored", nullptr,
                                            stall.damagedAnswers);
    return text;
}

}  // namespace session
