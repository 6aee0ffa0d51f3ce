#include "ui/stringgrid.h"

#include "ui/maskedit.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWindow>

class MaskedCellDelegate : public QStyledItemDelegate {
public:
    explicit MaskedCellDelegate(TStringGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const QString mask = grid_->OnGetEditMask ? grid_->OnGetEditMask(index.column(), index.row()) : QString();
        auto *editor = new MaskedCellEditor(mask, parent);
        editor->setFont(grid_->font());
        editor->setFrame(false);
        editor->setCellText(index.data().toString());
        editor->selectAll();
        QPersistentModelIndex cell(index);
        connect(editor, &MaskedCellEditor::cellTextEdited, grid_, [this, cell](const QString &text) {
            if (cell.isValid())
                grid_->model()->setData(cell, text);
        });
        grid_->editor_ = editor;
        return editor;
    }

    // As a desktop string grid draws it, the cell that typing goes to is not
    // highlighted but framed by a dotted focus rectangle; every other time the
    // current cell is drawn highlighted only. The style's own focus frame is
    // left out: some styles draw it too faintly to be seen on the highlight.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell(option);
        cell.state &= ~QStyle::State_HasFocus;
        const bool typingGoesHere = index == grid_->currentIndex() && grid_->showsFocus();
        if (typingGoesHere) {
            cell.state &= ~QStyle::State_Selected;
            // The view has already filled the cell's row panel as selected.
            painter->fillRect(option.rect, option.palette.brush(QPalette::Base));
        }
        QStyledItemDelegate::paint(painter, cell, index);
        if (!typingGoesHere)
            return;
        painter->save();
        QPen dotted(option.palette.color(QPalette::Text), 1);
        dotted.setCosmetic(true);
        dotted.setDashPattern({1.0, 1.0});
        painter->setPen(dotted);
        painter->setBrush(Qt::NoBrush);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

    // The editor is filled once, when it opens; the cell it writes at each
    // change must not be fed back into it.
    void setEditorData(QWidget *, const QModelIndex &) const override {}

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<MaskedCellEditor *>(editor)->cellText());
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<MaskedCellEditor *>(object);
        if (!editor)
            return QStyledItemDelegate::eventFilter(object, event);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape)
                return true;  // the cell already holds what was typed; nothing to take back
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                // Tab leaves the grid for the next control, as it does without an editor.
                if (QWidget *target = grid_->neighbourInTabOrder(key == Qt::Key_Tab))
                    target->setFocus(key == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut) {
            // Only a move inside the grid closes the editor here; a move to another
            // control closes it after OnExit, and another window leaves it open.
            QWidget *focus = QApplication::focusWidget();
            if (!focus || !grid_->containsWidget(focus))
                return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TStringGrid *grid_;
};

TStringGrid::TStringGrid(int columnCount, int rowCount, QWidget *parent) : QTableWidget(rowCount, columnCount, parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Not SelectedClicked: Qt opens that editor a double-click interval late
    // and refuses Enter and typing until then; mouseReleaseEvent opens it.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setItemDelegate(new MaskedCellDelegate(this));

    const QBrush fixedBackground = palette().brush(QPalette::Button);
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column) {
            auto *item = new QTableWidgetItem;
            if (row == 0 || column == 0) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(fixedBackground);
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            }
            setItem(row, column, item);
        }
    }
    setCurrentCell(1, 1);

    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        if (OnSelectCell && row > 0 && column > 0)
            OnSelectCell(column, row);
    });
    connect(qApp, &QApplication::focusChanged, this, &TStringGrid::focusMoved);
    qApp->installEventFilter(this);
}

TStringGrid::~TStringGrid()
{
    qApp->removeEventFilter(this);
}

QString TStringGrid::Cells(int column, int row) const
{
    return item(row, column)->text();
}

void TStringGrid::SetCells(int column, int row, const QString &text)
{
    item(row, column)->setText(text);
}

void TStringGrid::SetFixedTexts(const QStringList &titles, const QString &rowStem)
{
    for (int column = 0; column < titles.size(); ++column)
        SetCells(column, 0, titles.at(column));
    for (int row = 1; row < rowCount(); ++row)
        SetCells(0, row, rowStem + QString::number(row));
}

void TStringGrid::SetDefaultRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
    for (int row = 0; row < rowCount(); ++row)
        setRowHeight(row, height);
}

MaskedCellEditor *TStringGrid::editor() const
{
    return editor_;
}

void TStringGrid::closeEditor()
{
    if (!editor_)
        return;
    MaskedCellEditor *open = editor_;
    commitData(open);
    QTableWidget::closeEditor(open, QAbstractItemDelegate::NoHint);
}

void TStringGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        if (currentIndex().isValid() && edit(currentIndex(), EditKeyPressed, event))
            return;
    }
    QTableWidget::keyPressEvent(event);
}

bool TStringGrid::isFixedCellAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    return !index.isValid() || index.row() == 0 || index.column() == 0;
}

// A click on a header cell or beside the cells only takes the focus; it
// never makes a header the current cell.
void TStringGrid::mousePressEvent(QMouseEvent *event)
{
    pressedCurrentCell_ = false;
    if (isFixedCellAt(event->position().toPoint())) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    pressedCurrentCell_ = event->button() == Qt::LeftButton && indexAt(event->position().toPoint()) == currentIndex();
    QTableWidget::mousePressEvent(event);
}

// A click that starts and ends on the current cell opens its editor at once.
void TStringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const bool clickedCurrentCell = pressedCurrentCell_ && event->button() == Qt::LeftButton &&
                                    indexAt(event->position().toPoint()) == currentIndex();
    pressedCurrentCell_ = false;
    QTableWidget::mouseReleaseEvent(event);
    if (clickedCurrentCell && state() != EditingState && currentIndex().isValid())
        edit(currentIndex());
}

void TStringGrid::keyboardSearch(const QString &) {}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (isFixedCellAt(event->position().toPoint())) {
        event->accept();
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
}

void TStringGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const QRect cell = visualRect(index);
    const bool partlyInViewAcross = cell.isValid() && cell.right() >= 0 && cell.left() < viewport()->width();
    const int across = horizontalScrollBar()->value();
    QTableWidget::scrollTo(index, hint);
    if (hint == EnsureVisible && partlyInViewAcross)
        horizontalScrollBar()->setValue(across);
}

bool TStringGrid::showsFocus() const
{
    return hasFocus() && isActiveWindow();
}

bool TStringGrid::containsWidget(const QWidget *widget) const
{
    return widget && (widget == this || isAncestorOf(widget));
}

QWidget *TStringGrid::widgetTakingFocusOnPress(QWidget *pressed) const
{
    for (QWidget *candidate = pressed; candidate; candidate = candidate->parentWidget()) {
        if (candidate->isEnabled() && (candidate->focusPolicy() & Qt::ClickFocus))
            return candidate;
        if (candidate->isWindow() || candidate->hasFocus())
            break;
    }
    return nullptr;
}

QWidget *TStringGrid::neighbourInTabOrder(bool next) const
{
    QWidget *candidate = const_cast<TStringGrid *>(this);
    for (;;) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (candidate == this)
            return nullptr;
        if (!containsWidget(candidate) && candidate->window() == window() && candidate->isVisible() &&
            candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus))
            return candidate;
    }
}

bool TStringGrid::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!OnExit || !containsWidget(QApplication::focusWidget()))
        return false;

    QWidget *target = nullptr;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        // Caught where the window receives it, before the press moves the focus.
        if (watched != static_cast<QObject *>(window()->windowHandle()))
            return false;
        const QPoint position = static_cast<QMouseEvent *>(event)->position().toPoint();
        QWidget *pressed = window()->childAt(position);
        target = widgetTakingFocusOnPress(pressed ? pressed : window());
    } else if (type == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            containsWidget(qobject_cast<QWidget *>(watched)))
            target = neighbourInTabOrder(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
    }
    // Checked before the focus moves, so that a failure keeps the press or the
    // Tab from reaching anything: a click on Send must not send after it.
    return target && !containsWidget(target) && !OnExit(target);
}

void TStringGrid::focusMoved(QWidget *from, QWidget *to)
{
    if (!containsWidget(from) || !to || containsWidget(to) || to->window() != window())
        return;
    // A mouse press or Tab already ran OnExit before the focus moved; running
    // it again here costs little and also covers focus moved by any other way.
    if (OnExit)
        OnExit(to);
    closeEditor();
}
