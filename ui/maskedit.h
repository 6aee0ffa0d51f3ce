#pragma once

// The masked in-place editor of the grids. Qt's own input masks have no
// position that takes any character including a space, and satellite names
// need spaces, so the mask is ours: "C" takes any character, "9" a digit.
// Typing overwrites; Backspace and Delete close the gap. Unfilled positions
// show as "_" and reach the cell as spaces, so an edited cell is always as
// long as its mask.

#include <QLineEdit>
#include <QString>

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
    bool accepts(int position, QChar character) const;
    void typeText(const QString &text);
    void removeRange(int from, int to);
    bool removeSelection();
    void cut();
    void copy() const;
    void paste();
    void render(int cursor);
    void changed(int cursor);

    QString mask_;
    QString characters_;
    std::vector<bool> filled_;
};
