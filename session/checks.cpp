/*
 * Turns a configuration's out-of-range values into sentences for the user. checkConfiguration
 * collects the engine's findings as plain data with no words in them. One problemText overload per
 * kind of finding then picks a whole sentence and fills in its numbers, and problemTexts runs both
 * over a result. Nothing is kept between calls and the words are looked up only when asked for, so
 * the same CheckResult can be worded again in another language.
 */
#include "session/checks.h"

#include <QCoreApplication>

namespace session {

namespace {

// The context here must stay the same as in the QT_TRANSLATE_NOOP marks below: those only mark a
// sentence for extraction, and this call does the lookup at run time. A sentence without a
// translation comes back in English.
QString translated(const char *sentence)
{
    return QCoreApplication::translate("session::Checks", sentence);
}

}  // namespace

// Both checks run whatever the other finds, so one result holds the transponders' and the LNBs'
// problems together.
CheckResult checkConfiguration(const engine::Configuration &config)
{
    return {engine::valuesOutOfRange(config.tpTable), engine::lnbValuesOutOfRange(config.lnbs)};
}

QString problemText(const engine::ValueOutOfRange &found)
{
    const bool frequency = found.field == engine::ValueOutOfRange::Field::Frequency;
    // Only the upper limit is tested: a value not above most is taken to be below least, so found
    // must really be out of range. With value 40000 and most 32767, above is true and %4 becomes
    // 32767; otherwise %4 becomes least.
    const bool above = found.value > found.most;
    // Whole sentences, so that a translation may order them as it needs.
    const char *sentence = nullptr;
    if (above)
        sentence =
            frequency
                ? QT_TRANSLATE_NOOP("session::Checks", "SAT%1 TP%2 frequency %3 is more than the meter holds (%4)")
                : QT_TRANSLATE_NOOP("session::Checks", "SAT%1 TP%2 symbol rate %3 is more than the meter holds (%4)");
    else
        sentence =
            frequency
                ? QT_TRANSLATE_NOOP("session::Checks", "SAT%1 TP%2 frequency %3 is less than the meter holds (%4)")
                : QT_TRANSLATE_NOOP("session::Checks", "SAT%1 TP%2 symbol rate %3 is less than the meter holds (%4)");
    return translated(sentence)
        .arg(found.satellite)
        .arg(found.transponder)
        .arg(found.value)
        .arg(above ? found.most : found.least);
}

QString problemText(const engine::LnbValueOutOfRange &found)
{
    using Field = engine::LnbValueOutOfRange::Field;
    const bool above = found.value > found.most;
    // A LowLof whose range is the whole word's is the word as stored.
    const bool word = found.field == Field::LowLof && found.most == engine::kMaxLowLofWord;
    // The switch has no default, and sentence stays null for a field without a case, so a new
    // Field needs its own case here.
    const char *sentence = nullptr;
    switch (found.field) {
    case Field::LowLof:
        if (word)
            sentence = above ? QT_TRANSLATE_NOOP("session::Checks",
                                                 "LNB%1 low LOF word %2 (22 kHz bits included) is more than the "
                                                 "meter holds (%3)")
                             : QT_TRANSLATE_NOOP("session::Checks",
                                                 "LNB%1 low LOF word %2 (22 kHz bits included) is less than the "
                                                 "meter holds (%3)");
        else
            sentence = above
                           ? QT_TRANSLATE_NOOP("session::Checks", "LNB%1 low LOF %2 is more than the meter holds (%3)")
                           : QT_TRANSLATE_NOOP("session::Checks", "LNB%1 low LOF %2 is less than the meter holds (%3)");
        break;
    case Field::SwitchFreq:
        sentence =
            above ? QT_TRANSLATE_NOOP("session::Checks", "LNB%1 switch frequency %2 is more than the meter holds (%3)")
                  : QT_TRANSLATE_NOOP("session::Checks", "LNB%1 switch frequency %2 is less than the meter holds (%3)");
        break;
    case Field::HighLof:
        sentence = above ? QT_TRANSLATE_NOOP("session::Checks", "LNB%1 high LOF %2 is more than the meter holds (%3)")
                         : QT_TRANSLATE_NOOP("session::Checks", "LNB%1 high LOF %2 is less than the meter holds (%3)");
        break;
    }
    return translated(sentence).arg(found.lnb).arg(found.value).arg(above ? found.most : found.least);
}

// Gives one text for each problem, so the list is empty exactly when result.passed() is true.
QStringList problemTexts(const CheckResult &result)
{
    QStringList texts;
    for (const engine::ValueOutOfRange &found : result.transponders)
        texts << problemText(found);
    for (const engine::LnbValueOutOfRange &found : result.lnbs)
        texts << problemText(found);
    return texts;
}

}  // namespace session
