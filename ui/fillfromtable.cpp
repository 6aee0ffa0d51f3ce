/*
 * Adds a context menu and a shortcut to the satellite grid that fill one satellite from
 * transponder tables on disk. An event filter turns a right-click or the menu key into a row and a
 * position, the row is made current, and the menu refreshes its entry as it opens. Picking the
 * entry runs a dialog; if it is accepted, the name goes into the grid, the transponders into the
 * shared table, and the callback is told the row.
 */
#include "ui/fillfromtable.h"

#include "scantables/scantable.h"
#include "settings/location.h"
#include "ui/codepage.h"
#include "ui/stringgrid.h"
#include "ui/transpondertable.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>

namespace ui {

namespace {

// Right-clicks on the grid's cells, and the menu key on the grid.
class ContextMenuRequests : public QObject {
public:
    ContextMenuRequests(TStringGrid *grid, std::function<void(const QPoint &globalPosition, int row)> request)
        : QObject(grid), grid_(grid), request_(std::move(request))
    {
        // Both are watched because clicks on cells arrive at the viewport, while the menu key's
        // event goes to the grid, which has the focus.
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ContextMenu)
            return false;
        const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        if (watched == grid_->viewport()) {
            // rowAt expects a height within the viewport, which is what the event's position holds
            // here. It gives -1 below the last row, and the receiver then leaves the current row
            // alone.
            request_(menuEvent->globalPos(), grid_->rowAt(menuEvent->pos().y()));
            return true;
        }
        // The key carries no useful position, so the menu opens under the current cell, or at the
        // viewport's top left corner when there is none. A mouse request on the grid outside its
        // cells is passed on.
        if (watched == grid_ && menuEvent->reason() != QContextMenuEvent::Mouse) {
            const QRect cell = grid_->visualRect(grid_->currentIndex());
            const QPoint below = cell.isValid() ? cell.bottomLeft() : QPoint();
            request_(grid_->viewport()->mapToGlobal(below), grid_->currentRow());
            return true;
        }
        return false;
    }

private:
    TStringGrid *grid_;
    std::function<void(const QPoint &, int)> request_;
};

// A path is bytes, which need not be UTF-8; it is shown through the
// program's code page, as the settings folder is.
QString nativePath(const std::filesystem::path &path)
{
    return QDir::toNativeSeparators(QString::fromStdString(settings::displayPath(path)));
}

}  // namespace

FillFromTableMenu::FillFromTableMenu(TStringGrid *satelliteGrid, engine::TpTable &tpTable,
                                     std::vector<std::filesystem::path> folders, std::function<void(int row)> filled,
                                     QWidget *window)
    : QObject(window), grid_(satelliteGrid), tpTable_(tpTable), folders_(std::move(folders)),
      filled_(std::move(filled)), window_(window)
{
    action_ = new QAction(grid_);
    action_->setObjectName(QStringLiteral("FillFromTable"));
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // The shortcut works while the grid or a child of it, such as an open cell editor, has the
    // focus. For that the action must be added to the grid as well as to the menu.
    action_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action_->setShortcutVisibleInContextMenu(true);
    grid_->addAction(action_);
    connect(action_, &QAction::triggered, this, &FillFromTableMenu::fill);

    menu_ = new QMenu(window_);
    menu_->setObjectName(QStringLiteral("SatListMenu"));
    menu_->setToolTipsVisible(true);
    menu_->addAction(action_);
    // Tables may have been installed since the last look, and the tip names the current row, so
    // both are worked out again at each opening.
    connect(menu_, &QMenu::aboutToShow, this, &FillFromTableMenu::update);

    // The grid owns this object through the parent passed on in its constructor, so no pointer is
    // kept.
    new ContextMenuRequests(grid_, [this](const QPoint &globalPosition, int row) {
        // The row clicked becomes the current one, so the transponder grid
        // shows what the fill will replace.
        if (row >= 1 && row <= engine::kSatelliteCount && row != grid_->currentRow())
            grid_->setCurrentCell(row, 1);
        menu_->popup(globalPosition);
    });
    update();
}

void FillFromTableMenu::setFolders(std::vector<std::filesystem::path> folders)
{
    folders_ = std::move(folders);
    update();
}

void FillFromTableMenu::update()
{
    const std::optional<std::filesystem::path> folder = scantables::findTableFolder(folders_);
    action_->setText(tr("Fill from transponder table…"));
    action_->setEnabled(folder.has_value());
    if (folder) {
        action_->setToolTip(tr("Fill SAT%1's name and transponders from the tables in %2")
                                .arg(grid_->currentRow())
                                .arg(nativePath(*folder)));
    } else {
        // The first folder of the list is the one suggested for the tables; with no folders the
        // place stays blank.
        const QString beside = folders_.empty() ? QString() : nativePath(folders_.front());
        action_->setToolTip(
            tr("No transponder tables found. Install the package %1 (on Debian: sudo apt install %1), "
               "or put its dvb-s folder beside the program: %2")
                .arg(QString::fromLatin1(scantables::kPackage.data(), qsizetype(scantables::kPackage.size())), beside));
    }
}

void FillFromTableMenu::fill()
{
    // The shortcut can start a fill without the menu having opened, so the state is refreshed here
    // too.
    update();
    // The row is read once, before the dialog, so the name, the transponders and the callback all
    // refer to the same satellite.
    const int row = grid_->currentRow();
    const std::optional<std::filesystem::path> folder = scantables::findTableFolder(folders_);
    if (!folder || row < 1 || row > engine::kSatelliteCount)
        return;
    // An open editor writes its text now, not over the name filled in.
    grid_->closeEditor();

    std::vector<engine::Transponder> current;
    // The table counts transponders from 1 and the vector from 0: entry 1 becomes current[0], and
    // the loop after the dialog shifts them back.
    for (int t = 1; t <= engine::kTransponderCount; ++t)
        current.push_back(tpTable_[row][t]);
    TTransponderTableDialog dialog(*folder, row, grid_->Cells(1, row), current, window_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    grid_->SetCells(1, row, fromBytes(dialog.chosenName()));
    const std::vector<engine::Transponder> chosen = dialog.chosenTransponders();
    // Transponders beyond the table's size are dropped; if fewer are chosen, the remaining entries
    // keep their values.
    for (std::size_t t = 0; t < chosen.size() && t < std::size_t(engine::kTransponderCount); ++t)
        tpTable_[row][static_cast<int>(t) + 1] = chosen[t];
    filled_(row);
}

}  // namespace ui
