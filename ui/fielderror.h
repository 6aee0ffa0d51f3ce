#pragma once

// A value of the window that cannot be taken as it stands, and where it is:
// the error box shows its message, the status line names the place with it,
// and the keyboard focus goes there, so that it can be mended at once.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "ui/words.h"

#include <cstdint>
#include <stdexcept>
#include <string>

class TStringGrid;

namespace ui {

// A transponder's cell in the transponder grid, or a numeric field of an LNB panel.
struct FieldPlace {
    enum class Field { Frequency, SymbolRate, LowLof, SwitchFreq, HighLof };

    static FieldPlace cell(TStringGrid *grid, int column, int row, int satellite, int transponder, Field field);
    static FieldPlace lnbField(QWidget *edit, int lnb, Field field);

    Field field = Field::Frequency;
    // The satellite, or the LNB.
    int number = 0;
    // The transponder of a cell; 0 for an LNB.
    int transponder = 0;
    // The LNB's field, or the grid.
    QPointer<QWidget> widget;
    // The grid's cell; -1 for an LNB's field.
    int column = -1;
    int row = -1;
};

class FieldError : public std::runtime_error {
public:
    // message is what the error box shows, as a field's or the settings'
    // messages are (ui::shownMessage); located says it with its place, for
    // the status line.
    FieldError(const std::string &message, FieldPlace place, Words located);

    const FieldPlace &place() const { return place_; }
    // The place in words, as "SAT1 TP3 symbol rate" or "LNB2 low LOF", in
    // the language in effect when it failed.
    const QString &where() const { return where_; }
    // "SAT1 TP3 symbol rate: '' is not a valid integer value", or a sentence
    // that names its place itself, in the language in effect.
    QString located() const { return located_.said(); }
    // The same, as the way to say it again.
    const Words &locatedWords() const { return located_; }

    // Puts the keyboard focus where the value is: into the LNB's field, or
    // into the grid with that cell current, keeping the editor open on it.
    void focus() const;

private:
    FieldPlace place_;
    QString where_;
    Words located_;
};

// "SAT1 TP3 symbol rate", "LNB2 switch frequency".
QString placeText(const FieldPlace &place);

// The integer the text holds. A text that does not convert throws a
// FieldError whose message is "'<text>' is not a valid integer value".
std::int32_t toInteger(const QString &text, const FieldPlace &place);

}  // namespace ui
