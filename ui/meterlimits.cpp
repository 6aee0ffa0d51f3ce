/*
 * Turns a value found outside the meter's range into one translated sentence, choosing among four
 * by field and by the side on which the limit is broken.
 */
#include "ui/meterlimits.h"

#include <QCoreApplication>

namespace ui {

QString valueOutOfRangeText(const engine::ValueOutOfRange &found)
{
    const bool frequency = found.field == engine::ValueOutOfRange::Field::Frequency;
    // Whatever is not above most is worded as below least, so found must really be out of range.
    // With most 32767, a value of 40000 is above and 32767 itself is not.
    const bool above = found.value > found.most;
    // Whole sentences, so that a translation may order them as it needs.
    const char *sentence = nullptr;
    if (above)
        sentence = frequency
                       ? QT_TRANSLATE_NOOP("TForm1", "SAT%1 TP%2 frequency %3 is more than the meter holds (%4)")
                       : QT_TRANSLATE_NOOP("TForm1", "SAT%1 TP%2 symbol rate %3 is more than the meter holds (%4)");
    else
        sentence = frequency
                       ? QT_TRANSLATE_NOOP("TForm1", "SAT%1 TP%2 frequency %3 is less than the meter holds (%4)")
                       : QT_TRANSLATE_NOOP("TForm1", "SAT%1 TP%2 symbol rate %3 is less than the meter holds (%4)");
    // QT_TRANSLATE_NOOP only marks the sentences for extraction; the lookup happens here and must
    // use the same context, "TForm1". Each arg fills the lowest-numbered place left, so the order
    // is satellite, transponder, value, limit.
    return QCoreApplication::translate("TForm1", sentence)
        .arg(found.satellite)
        .arg(found.transponder)
        .arg(found.value)
        .arg(above ? found.most : found.least);
}

}  // namespace ui
