/*
 * Ties a text that does not convert to the place it was typed in, and later brings the keyboard
 * focus back there. toInteger leaves the conversion to the overload in ui/fields.h and turns its
 * failure into a FieldError built from the FieldPlace. The place is put into words once, when the
 * error is built, while the located sentence travels as a callable that translates each time it
 * runs.
 */
#include "ui/fielderror.h"

#include "settings/error.h"
#include "ui/fields.h"
#include "ui/maskedit.h"
#include "ui/stringgrid.h"

#include <QCoreApplication>

#include <utility>

namespace ui {

namespace {

// Whole sentences, so that a translation may order them as it needs.
const char *placeSentence(FieldPlace::Field field)
{
    // QT_TRANSLATE_NOOP only marks the text for translation and placeText looks it up. HighLof
    // leaves the switch for the return below it, so every path returns a sentence.
    switch (field) {
    case FieldPlace::Field::Frequency: return QT_TRANSLATE_NOOP("TForm1", "SAT%1 TP%2 frequency");
    case FieldPlace::Field::SymbolRate: return QT_TRANSLATE_NOOP("TForm1", "SAT%1 TP%2 symbol rate");
    case FieldPlace::Field::LowLof: return QT_TRANSLATE_NOOP("TForm1", "LNB%1 low LOF");
    case FieldPlace::Field::SwitchFreq: return QT_TRANSLATE_NOOP("TForm1", "LNB%1 switch frequency");
    case FieldPlace::Field::HighLof: break;
    }
    return QT_TRANSLATE_NOOP("TForm1", "LNB%1 high LOF");
}

// The text takes the marker after the numbers: %3 for a transponder, %2 for an LNB. toInteger
// fills them in that order.
const char *notAnIntegerSentence(FieldPlace::Field field)
{
    switch (field) {
    case FieldPlace::Field::Frequency:
        return QT_TRANSLATE_NOOP("TForm1", "SAT%1 TP%2 frequency: '%3' is not a valid integer value");
    case FieldPlace::Field::SymbolRate:
        return QT_TRANSLATE_NOOP("TForm1", "SAT%1 TP%2 symbol rate: '%3' is not a valid integer value");
    case FieldPlace::Field::LowLof:
        return QT_TRANSLATE_NOOP("TForm1", "LNB%1 low LOF: '%2' is not a valid integer value");
    case FieldPlace::Field::SwitchFreq:
        return QT_TRANSLATE_NOOP("TForm1", "LNB%1 switch frequency: '%2' is not a valid integer value");
    case FieldPlace::Field::HighLof: break;
    }
    return QT_TRANSLATE_NOOP("TForm1", "LNB%1 high LOF: '%2' is not a valid integer value");
}

// Decides how many numbers a sentence gets, so it must agree with the markers in both sentence
// functions above.
bool isTransponder(const FieldPlace &place)
{
    return place.field == FieldPlace::Field::Frequency || place.field == FieldPlace::Field::SymbolRate;
}

}  // namespace

FieldPlace FieldPlace::cell(TStringGrid *grid, int column, int row, int satellite, int transponder, Field field)
{
    FieldPlace place;
    place.field = field;
    place.number = satellite;
    place.transponder = transponder;
    place.widget = grid;
    place.column = column;
    place.row = row;
    return place;
}

// transponder stays 0 and the cell -1, by which focus() tells a field from a cell.
FieldPlace FieldPlace::lnbField(QWidget *edit, int lnb, Field field)
{
    FieldPlace place;
    place.field = field;
    place.number = lnb;
    place.widget = edit;
    return place;
}

QString placeText(const FieldPlace &place)
{
    const QString sentence = QCoreApplication::translate("TForm1", placeSentence(place.field));
    if (isTransponder(place))
        return sentence.arg(QString::number(place.number), QString::number(place.transponder));
    return sentence.arg(QString::number(place.number));
}

// Members are initialised in the order they are declared, so where_ must read place_: the
// parameter has been moved from by then.
FieldError::FieldError(const std::string &message, FieldPlace place, Words located)
    : std::runtime_error(message), place_(std::move(place)), where_(placeText(place_)), located_(std::move(located))
{
}

void FieldError::focus() const
{
    // The QPointer reads as null once the widget is destroyed, and the focus then stays where it
    // is.
    QWidget *widget = place_.widget;
    if (!widget)
        return;
    auto *grid = qobject_cast<TStringGrid *>(widget);
    if (!grid || place_.column < 0) {
        widget->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An editor open on another cell closes, keeping what it holds; one open
    // on this cell stays, with what was typed in it.
    grid->setCurrentCell(place_.row, place_.column);
    if (QWidget *editor = grid->editor())
        editor->setFocus(Qt::OtherFocusReason);
    else
        grid->setFocus(Qt::OtherFocusReason);
}

std::int32_t toInteger(const QString &text, const FieldPlace &place)
{
    try {
        return toInteger(text);
    } catch (const settings::Error &failure) {
        // Numbers and text are captured by value and source points to a literal, so the callable
        // stays usable after place is gone.
        Words located = [source = notAnIntegerSentence(place.field), transponder = isTransponder(place),
                         number = place.number, tp = place.transponder, text] {
            const QString sentence = QCoreApplication::translate("TForm1", source);
            // The arg overload with several strings fills all markers in one pass, so a typed "%1"
            // is quoted as typed.
            return transponder ? sentence.arg(QString::number(number), QString::number(tp), text)
                               : sentence.arg(QString::number(number), text);
        };
        throw FieldError(failure.what(), place, std::move(located));
    }
}

}  // namespace ui
