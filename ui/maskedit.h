#pragma once

// The masked in-place editor of the grids. Qt's own input masks have no
// position that takes any character including a space, and satellite names
// need spaces, so the mask is ours: "C" takes any character, "9" a digit, and
// a set such as "[HV]" one of the characters listed, a letter typed in the
// other case being taken as listed. Typing overwrites; Backspace and Delete
// close the gap. Unfilled positions show as "_" and reach the cell as spaces,
// so an edited cell is always as long as its mask has positions.

#include <QLineEdit>
#include <QString>

#include <optional>
#include <vector>

class MaskedCellEditor : public QLineEdit {
    Q_OBJECT
public:
    MaskedCellEditor(const QString &mask, QWidget *parent = nullptr);

    QString mask() const { return mask_; }

    // Shows a cell's text: its first mask-length characters, with trailing
    // spaces (unfilled positions of an earlier edit) shown unfilled.
    void setCellText(const QString &text);
    // The text for the cell: every unfilled position as a space.
    QString cellText() const;

signals:
    // After every change typed, deleted, cut or pasted.
    void cellTextEdited(const QString &cellText);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int positionCount() const { return static_cast<int>(positions_.size()); }
    // The character the position takes for the one typed, or nothing.
    std::optional<QChar> taken(int position, QChar character) const;
    void typeText(const QString &text);
    void removeRange(int from, int to);
    bool removeSelection();
    void cut();
    void copy() const;
    void paste();
    void render(int cursor);
    void changed(int cursor);

    QString mask_;
    // Per position: "9", "C", or the characters of a set.
    struct Position {
        QChar kind;
        QString choices;
    };
    std::vector<Position> positions_;
    QString characters_;
    std::vector<bool> filled_;
};
