/*
 * Puts the slot, the seconds waited and the damaged answers of a stall into one translated
 * sentence.
 */
#include "ui/stallnotice.h"

#include <QCoreApplication>

namespace ui {

QString stallText(const engine::Stall &stall)
{
    QString text = QCoreApplication::translate("ui::StallNotice",
                                               "sending slot %1 of 63: no answer from the meter for %2 s; check the "
                                               "cable and the meter, then press Send to start over")
                       .arg(stall.slot)
                       .arg(stall.seconds);
    // One has its own text because %n without a loaded translation only puts in the number, giving
    // "1 damaged answers"; zero adds nothing.
    if (stall.damagedAnswers == 1)
        text += QCoreApplication::translate("ui::StallNotice", "; 1 damaged answer ignored");
    else if (stall.damagedAnswers > 1)
        text += QCoreApplication::translate("ui::StallNotice", "; %n damaged answers ignored", nullptr,
                                            stall.damagedAnswers);
    return text;
}

}  // namespace ui
