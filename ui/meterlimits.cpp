#include "ui/meterlimits.h"

#include <QCoreApplication>

namespace ui {

QString valueOutOfRangeText(const engine::ValueOutOfRange &found)
{
    const bool frequency = found.field == engine::ValueOutOfRange::Field::Frequency;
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
    return QCoreApplication::translate("TForm1", sentence)
        .arg(found.satellite)
        .arg(found.transponder)
        .arg(found.value)
        .arg(above ? found.most : found.least);
}

QString valueOutOfRangeText(const engine::LnbValueOutOfRange &found)
{
    using Field = engine::LnbValueOutOfRange::Field;
    const bool above = found.value > found.most;
    const char *sentence = nullptr;
    switch (found.field) {
    case Field::LowLof:
        sentence = above ? QT_TRANSLATE_NOOP("TForm1", "LNB%1 low LOF %2 is more than the meter holds (%3)")
                         : QT_TRANSLATE_NOOP("TForm1", "LNB%1 low LOF %2 is less than the meter holds (%3)");
        break;
    case Field::SwitchFreq:
        sentence = above ? QT_TRANSLATE_NOOP("TForm1", "LNB%1 switch frequency %2 is more than the meter holds (%3)")
                         : QT_TRANSLATE_NOOP("TForm1", "LNB%1 switch frequency %2 is less than the meter holds (%3)");
        break;
    case Field::HighLof:
        sentence = above ? QT_TRANSLATE_NOOP("TForm1", "LNB%1 high LOF %2 is more than the meter holds (%3)")
                         : QT_TRANSLATE_NOOP("TForm1", "LNB%1 high LOF %2 is less than the meter holds (%3)");
        break;
    }
    return QCoreApplication::translate("TForm1", sentence)
        .arg(found.lnb)
        .arg(found.value)
        .arg(above ? found.most : found.least);
}

}  // namespace ui
