#pragma once

// A string grid in the way the window uses one: a fixed first row and first
// column of headers, text cells addressed as (column, row), and a masked
// in-place editor whose mask is asked for each time it opens. The editor
// writes the cell at every change and again when it closes.

#include <QPointer>
#include <QTableWidget>

#include <functional>

class MaskedCellEditor;

class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    TStringGrid(int columnCount, int rowCount, QWidget *parent = nullptr);
    ~TStringGrid() override;

    QString Cells(int column, int row) const;
    void SetCells(int column, int row, const QString &text);
    void SetDefaultRowHeight(int height);
    // The fixed row's titles, and the fixed column's rowStem followed by the
    // row's number.
    void SetFixedTexts(const QStringList &titles, const QString &rowStem);

    // The open editor, or none.
    MaskedCellEditor *editor() const;
    // Writes the open editor's text into its cell and closes it.
    void closeEditor();

    // A cell already partly in view is not scrolled sideways into full view,
    // which would push the fixed first column partly out of it.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // Asked each time an editor opens.
    std::function<QString(int column, int row)> OnGetEditMask;
    // Called with the new cell when another cell becomes the current one.
    std::function<void(int column, int row)> OnSelectCell;
    // Called when the focus is about to move from the grid or its editor to
    // another control of the same window, before the editor closes, with the
    // control that takes it (pressed, or next in the tab order). Returns
    // false to keep the focus here (the mouse press or Tab that would have
    // moved it is dropped). Not called when the window is deactivated or
    // another window takes the focus.
    std::function<bool(QWidget *to)> OnExit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Typing in a grid edits the current cell; it never searches the cells.
    void keyboardSearch(const QString &search) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class MaskedCellDelegate;
    bool containsWidget(const QWidget *widget) const;
    // Whether typing now goes to the current cell: the grid itself, not an
    // editor, has the focus, in the active window.
    bool showsFocus() const;
    bool isFixedCellAt(const QPoint &position) const;
    QWidget *widgetTakingFocusOnPress(QWidget *pressed) const;
    QWidget *neighbourInTabOrder(bool next) const;
    void focusMoved(QWidget *from, QWidget *to);

    // Cleared by Qt when the editor goes, also while the grid itself is
    // being destroyed and is no longer a TStringGrid.
    QPointer<MaskedCellEditor> editor_;
    bool pressedCurrentCell_ = false;  // between a press on the current cell and its release
};
