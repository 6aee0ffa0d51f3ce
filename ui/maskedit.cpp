#include "ui/maskedit.h"

#include "ui/codepage.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

namespace {

constexpr QChar kUnfilled = u'_';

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

}  // namespace

MaskedCellEditor::MaskedCellEditor(const QString &mask, QWidget *parent)
    : QLineEdit(parent), mask_(mask), characters_(mask.size(), u' '),
      filled_(static_cast<std::size_t>(mask.size()), false)
{
    setDragEnabled(false);
    setAcceptDrops(false);
    render(0);
}

void MaskedCellEditor::setCellText(const QString &text)
{
    const QString shown = text.left(mask_.size());
    int length = static_cast<int>(shown.size());
    while (length > 0 && shown.at(length - 1) == u' ')
        --length;
    for (int position = 0; position < mask_.size(); ++position) {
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

bool MaskedCellEditor::accepts(int position, QChar character) const
{
    if (position >= mask_.size() || !ui::isEncodable(character))
        return false;
    if (mask_.at(position) == u'9')
        return character >= u'0' && character <= u'9';
    return true;
}

void MaskedCellEditor::typeText(const QString &text)
{
    const bool removed = removeSelection();
    int position = cursorPosition();
    bool typed = false;
    for (QChar character : text) {
        if (position >= mask_.size())
            break;
        if (!accepts(position, character))
            continue;
        characters_[position] = character;
        filled_[static_cast<std::size_t>(position)] = true;
        ++position;
        typed = true;
    }
    if (typed || removed)
        changed(position);
}

void MaskedCellEditor::removeRange(int from, int to)
{
    const int count = to - from;
    for (int position = from; position < mask_.size(); ++position) {
        const int source = position + count;
        const bool filled = source < mask_.size() && filled_[static_cast<std::size_t>(source)];
        filled_[static_cast<std::size_t>(position)] = filled;
        characters_[position] = filled ? characters_.at(source) : u' ';
    }
}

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
    for (int position = 0; position < mask_.size(); ++position) {
        if (!filled_[static_cast<std::size_t>(position)])
            shown[position] = kUnfilled;
    }
    setText(shown);
    setCursorPosition(cursor);
}

void MaskedCellEditor::cut()
{
    if (!hasSelectedText())
        return;
    copy();
    const int from = selectionStart();
    removeSelection();
    changed(from);
}

void MaskedCellEditor::copy() const
{
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(characters_.mid(selectionStart(), selectionLength()));
}

void MaskedCellEditor::paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    QString typed;
    for (QChar character : text) {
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
        else if (position < mask_.size()) {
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
        return;
    }
    // Anything else (undo, line-editing shortcuts) would bypass the mask.
    event->accept();
}

void MaskedCellEditor::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty())
        typeText(event->commitString());
    event->accept();
}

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
