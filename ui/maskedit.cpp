/*
 * Edits one grid cell in place through a mask held as a row of positions. The constructor splits
 * the mask into rules, and two parallel stores, characters_ and filled_, hold what each position
 * contains; the text QLineEdit shows is redrawn from them by render and is not read back. Typed
 * keys, input-method commits and pasted text meet in typeText, while deletions go through
 * removeRange. User edits end in changed, which redraws and then emits cellTextEdited; setCellText
 * redraws without that signal.
 */
#include "ui/maskedit.h"

#include "ui/codepage.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace {

constexpr QChar kUnfilled = u'_';

// Keys such as Shift or F5 carry no text, and Backspace, Return and Delete carry control
// characters (0x08, 0x0D, 0x7F), so none of them is typed into the cell.
bool isTypedText(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar character : text) {
        if (character.unicode() < 0x20 || character.unicode() == 0x7F)
            return false;
    }
    return true;
}

constexpr QChar kOneOf = u'[';

}  // namespace

MaskedCellEditor::MaskedCellEditor(const QString &mask, QWidget *parent) : QLineEdit(parent), mask_(mask)
{
    // A set takes several characters of the mask but makes one position: "C9[HV]" gives three, the
    // last with the choices "HV". Moving index to the closing bracket lets the loop go on after
    // it.
    for (qsizetype index = 0; index < mask.size(); ++index) {
        const qsizetype end = mask.at(index) == kOneOf ? mask.indexOf(u']', index + 1) : -1;
        if (end > index) {
            positions_.push_back({kOneOf, mask.mid(index + 1, end - index - 1)});
            index = end;
        } else {
            positions_.push_back({mask.at(index), {}});
        }
    }
    // Both stores get one element per position here and keep that length, which lets the other
    // methods index them by position.
    characters_ = QString(positionCount(), u' ');
    filled_.assign(positions_.size(), false);
    // QLineEdit would carry out a drag or drop on its own text, past typeText and the two stores.
    setDragEnabled(false);
    setAcceptDrops(false);
    render(0);
}

void MaskedCellEditor::setCellText(const QString &text)
{
    const QString shown = text.left(positionCount());
    int length = static_cast<int>(shown.size());
    // Trailing spaces count as unfilled but inner ones are kept: with five positions, "AB C "
    // gives length 4, so the space after B is filled and the last position shows as "_".
    while (length > 0 && shown.at(length - 1) == u' ')
        --length;
    for (int position = 0; position < positionCount(); ++position) {
        const bool filled = position < length;
        filled_[static_cast<std::size_t>(position)] = filled;
        characters_[position] = filled ? shown.at(position) : u' ';
    }
    render(0);
}

QString MaskedCellEditor::cellText() const
{
    return characters_;  // unfilled positions already hold spaces
}

// Refuses a position past the end of the mask and a character that ui::isEncodable rejects,
// whatever the rule. A kind other than "9" or a set takes any other character.
std::optional<QChar> MaskedCellEditor::taken(int position, QChar character) const
{
    if (position >= positionCount() || !ui::isEncodable(character))
        return std::nullopt;
    const Position &rule = positions_[static_cast<std::size_t>(position)];
    if (rule.kind == u'9' && !(character >= u'0' && character <= u'9'))
        return std::nullopt;
    if (rule.kind == kOneOf) {
        // The character as typed is tried first, so a set listing both cases keeps the one typed;
        // with "[HV]" an "h" is returned as "H".
        for (const QChar listed : {character, character.toUpper(), character.toLower()}) {
            if (rule.choices.contains(listed))
                return listed;
        }
        return std::nullopt;
    }
    return character;
}

void MaskedCellEditor::typeText(const QString &text)
{
    // Text the mask refuses altogether leaves the selection, and the cell, as they are.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    // The test uses the position where typing would begin, the start of the selection if there is
    // one. Empty text, or a cursor after the last position, also ends here.
    if (std::none_of(text.begin(), text.end(), [&](QChar character) { return taken(start, character).has_value(); }))
        return;
    const bool removed = removeSelection();
    // removeSelection has put the cursor at the start of the removed range, so this is the
    // position tested above.
    int position = cursorPosition();
    bool typed = false;
    for (QChar character : text) {
        if (position >= positionCount())
            break;
        const std::optional<QChar> kept = taken(position, character);
        // A refused character is skipped without using up a position: on the mask "99", pasting
        // "1-2" fills in 1 and 2. What is left after the last position is dropped.
        if (!kept)
            continue;
        characters_[position] = *kept;
        filled_[static_cast<std::size_t>(position)] = true;
        ++position;
        typed = true;
    }
    if (typed || removed)
        changed(position);
}

// Moves what follows the range left over it and leaves the tail unfilled: removing positions 1 to
// 2 of "ABCD" gives "ACD" and one unfilled position. The end, to, is exclusive. Going upward is
// needed because each source lies to the right of its target and must be read before it is
// overwritten.
void MaskedCellEditor::removeRange(int from, int to)
{
    const int count = to - from;
    for (int position = from; position < positionCount(); ++position) {
        const int source = position + count;
        const bool filled = source < positionCount() && filled_[static_cast<std::size_t>(source)];
        filled_[static_cast<std::size_t>(position)] = filled;
        characters_[position] = filled ? characters_.at(source) : u' ';
    }
}

// Redraws but does not emit cellTextEdited; the caller does so through changed, so replacing a
// selection by typing is reported once, with the final text.
bool MaskedCellEditor::removeSelection()
{
    if (!hasSelectedText())
        return false;
    const int from = selectionStart();
    removeRange(from, selectionEnd());
    render(from);
    return true;
}

void MaskedCellEditor::changed(int cursor)
{
    render(cursor);
    emit cellTextEdited(cellText());
}

void MaskedCellEditor::render(int cursor)
{
    QString shown = characters_;
    for (int position = 0; position < positionCount(); ++position) {
        if (!filled_[static_cast<std::size_t>(position)])
            shown[position] = kUnfilled;
    }
    // setText drops the selection and moves the cursor to the end, so the cursor is placed
    // afterwards.
    setText(shown);
    setCursorPosition(cursor);
}

void MaskedCellEditor::cut()
{
    if (!hasSelectedText())
        return;
    copy();
    // Read before removeSelection, whose redraw ends the selection.
    const int from = selectionStart();
    removeSelection();
    changed(from);
}

void MaskedCellEditor::copy() const
{
    // Taken from characters_ rather than the displayed text, so unfilled positions are copied as
    // spaces, not as "_".
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(characters_.mid(selectionStart(), selectionLength()));
}

void MaskedCellEditor::paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    QString typed;
    for (QChar character : text) {
        // Drops line breaks and tabs, so a value copied with its line end, such as "12\r\n",
        // pastes as "12".
        if (character.unicode() >= 0x20)
            typed += character;
    }
    typeText(typed);
}

void MaskedCellEditor::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Cut) {
        cut();
    } else if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::Paste) {
        paste();
    } else if (event->key() == Qt::Key_Backspace) {
        // Used when nothing is selected: with the cursor at 3, position 2 goes and the cursor
        // moves to 2; at 0 nothing happens and no signal goes out.
        const int position = cursorPosition();
        if (removeSelection())
            changed(cursorPosition());
        else if (position > 0) {
            removeRange(position - 1, position);
            changed(position - 1);
        }
    } else if (event->key() == Qt::Key_Delete) {
        const int position = cursorPosition();
        if (removeSelection())
            changed(cursorPosition());
        else if (position < positionCount()) {
            removeRange(position, position + 1);
            changed(position);
        }
    } else if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
               isTypedText(event->text())) {
        typeText(event->text());
    } else if (event->matches(QKeySequence::SelectAll) || event->key() == Qt::Key_Left ||
               event->key() == Qt::Key_Right || event->key() == Qt::Key_Home || event->key() == Qt::Key_End ||
               event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape ||
               event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab || event->key() == Qt::Key_Up ||
               event->key() == Qt::Key_Down) {
        // Moving, selecting and the keys the grid acts on keep their usual meaning.
        QLineEdit::keyPressEvent(event);
        // Skips the accept below, so a key QLineEdit leaves ignored can still travel on to the
        // parent widget.
        return;
    }
    // Anything else (undo, line-editing shortcuts) would bypass the mask.
    event->accept();
}

void MaskedCellEditor::inputMethodEvent(QInputMethodEvent *event)
{
    // Text still being composed is not shown in the cell; it enters when the input method commits
    // it, under the same rules as typed keys.
    if (!event->commitString().isEmpty())
        typeText(event->commitString());
    event->accept();
}

// Replaces QLineEdit's standard menu, whose Cut and Paste would change the text without going
// through the mask.
void MaskedCellEditor::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *cutAction = menu.addAction(tr("Cu&t"), this, &MaskedCellEditor::cut);
    QAction *copyAction = menu.addAction(tr("&Copy"), this, &MaskedCellEditor::copy);
    menu.addAction(tr("&Paste"), this, &MaskedCellEditor::paste);
    menu.addSeparator();
    menu.addAction(tr("Select &All"), this, &QLineEdit::selectAll);
    cutAction->setEnabled(hasSelectedText());
    copyAction->setEnabled(hasSelectedText());
    menu.exec(event->globalPos());
}
