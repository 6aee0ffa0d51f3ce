/*
 * Free helpers that place labels, fill line edits and convert their text, without state of their
 * own. The number conversion and the validator share isEncodable as their test of a text.
 */
#include "ui/fields.h"

#include "settings/error.h"
#include "settings/integer.h"
#include "ui/codepage.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace ui {

QLabel *labelAt(QWidget *parent, const QString &text, int left, int top, const QString &name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

void widenToText(QLabel *label, int minimumWidth)
{
    const auto widen = [label, minimumWidth] {
        label->resize(std::max(minimumWidth, label->sizeHint().width()), label->height());
    };
    // The label is the timer's context object, so a label destroyed before the next turn drops the
    // call.
    if (label->window()->isVisible())
        widen();
    else
        QTimer::singleShot(0, label, widen);
}

QFont fontOf(const QString &family, QFont::StyleHint hint, int pixelSize, bool bold)
{
    QFont font(family);
    font.setStyleHint(hint);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void fillField(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    edit->setCursorPosition(0);
}

void setUncut(QLineEdit *edit, const QString &text)
{
    // The limit is raised first, because setText cuts a text to the limit in force.
    edit->setMaxLength(std::max(edit->maxLength(), static_cast<int>(text.size())));
    fillField(edit, text);
}

void limitTyping(QLineEdit *edit, int maxTyped)
{
    // With maxTyped 10, a text of 14 set through setUncut gives a limit of 14; shortened to 12 it
    // gives 12, and from 10 down it stays 10.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, maxTyped](const QString &text) {
        edit->setMaxLength(std::max<int>(maxTyped, static_cast<int>(text.size())));
    });
    edit->setMaxLength(std::max<int>(maxTyped, static_cast<int>(edit->text().size())));
}

std::int32_t toInteger(const QString &text)
{
    // Parsing works on the bytes, so a text with a character outside the code page is refused
    // separately, even if its bytes would parse.
    const std::optional<std::int32_t> value = settings::parseInteger(toBytes(text));
    if (!value || !isEncodable(text))
        throw settings::Error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return *value;
}

QString withoutTrailingSpaces(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

QValidator::State EncodableTextValidator::validate(QString &input, int &) const
{
    return isEncodable(input) ? Acceptable : Invalid;
}

}  // namespace ui
