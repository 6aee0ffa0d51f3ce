#pragma once

// The small helpers the window and its panels share: placing a control and a
// label, putting text into a field, the typing limit of a name, and the
// integer a field's text holds.

#include <QFont>
#include <QString>
#include <QValidator>
#include <QWidget>

#include <cstdint>

class QLabel;
class QLineEdit;

namespace ui {

// Names the control and sets its place and size in its parent.
template <typename Widget>
Widget *placed(Widget *widget, const QString &name, int left, int top, int width, int height)
{
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel *labelAt(QWidget *parent, const QString &text, int left, int top, const QString &name = {});

// Widens the label to its whole text, never below minimumWidth, its height
// kept. Until its window is first shown the text is measured at the event
// loop's next turn, so that the label's font is not matched before the
// window maps.
void widenToText(QLabel *label, int minimumWidth);

// The family where it is installed, else the nearest match for the hint.
QFont fontOf(const QString &family, QFont::StyleHint hint, int pixelSize, bool bold = false);

// A text the program puts into a field shows from its first character; the
// field would otherwise scroll to the cursor, which setText leaves at the end.
void fillField(QLineEdit *edit, const QString &text);
// As fillField, with the field's length limit raised to take the whole text.
void setUncut(QLineEdit *edit, const QString &text);

// The field takes at most maxTyped typed characters, but a longer text put
// into it is shown whole and may be shortened: the limit follows the text
// down to maxTyped and never cuts what is there.
void limitTyping(QLineEdit *edit, int maxTyped);

// The integer the text holds; the failure, "'<text>' is not a valid integer
// value", quotes the text as typed, in the window's own characters.
std::int32_t toInteger(const QString &text);

QString withoutTrailingSpaces(QString text);

// Refuses typed characters that have no byte in the window's code page.
class EncodableTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &position) const override;
};

}  // namespace ui
