// The satellite grid's menu: "Fill from transponder table…" writes a
// satellite's name into its row, where typed names live too, and the chosen
// transponders into the table the transponder grid shows; the name reaches
// the model at Send and at close, as a typed one does.

#include "scantables/scantable.h"
#include "settings/location.h"
#include "ui/codepage.h"
#include "ui/main.h"
#include "ui/stringgrid.h"
#include "ui/transpondertable.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>

#include <functional>

namespace {

// Right-clicks on the grid's cells, and the menu key on the grid.
class ContextMenuRequests : public QObject {
public:
    ContextMenuRequests(TStringGrid *grid, std::function<void(const QPoint &globalPosition, int row)> request)
        : QObject(grid), grid_(grid), request_(std::move(request))
    {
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
            request_(menuEvent->globalPos(), grid_->rowAt(menuEvent->pos().y()));
            return true;
        }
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

void TForm1::createFillFromTableMenu()
{
    tableFolders_ = scantables::tableFolders(settingsFile_.parent_path());

    FillFromTable = new QAction(tr("Fill from transponder table…"), SG_SatList);
    FillFromTable->setObjectName(QStringLiteral("FillFromTable"));
    FillFromTable->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    FillFromTable->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FillFromTable->setShortcutVisibleInContextMenu(true);
    SG_SatList->addAction(FillFromTable);
    connect(FillFromTable, &QAction::triggered, this, &TForm1::FillFromTableClick);

    SatListMenu = new QMenu(this);
    SatListMenu->setObjectName(QStringLiteral("SatListMenu"));
    SatListMenu->setToolTipsVisible(true);
    SatListMenu->addAction(FillFromTable);
    connect(SatListMenu, &QMenu::aboutToShow, this, &TForm1::updateFillFromTable);

    new ContextMenuRequests(SG_SatList, [this](const QPoint &globalPosition, int row) {
        // The row clicked becomes the current one, so the transponder grid
        // shows what the fill will replace.
        if (row >= 1 && row <= engine::kSatelliteCount && row != SG_SatList->currentRow())
            SG_SatList->setCurrentCell(row, 1);
        SatListMenu->popup(globalPosition);
    });
    updateFillFromTable();
}

void TForm1::setTransponderTableFolders(std::vector<std::filesystem::path> folders)
{
    tableFolders_ = std::move(folders);
    updateFillFromTable();
}

void TForm1::updateFillFromTable()
{
    const std::optional<std::filesystem::path> folder = scantables::findTableFolder(tableFolders_);
    FillFromTable->setEnabled(folder.has_value());
    if (folder) {
        FillFromTable->setToolTip(tr("Fill SAT%1's name and transponders from the tables in %2")
                                      .arg(SG_SatList->currentRow())
                                      .arg(nativePath(*folder)));
    } else {
        const QString beside = tableFolders_.empty() ? QString() : nativePath(tableFolders_.front());
        FillFromTable->setToolTip(
            tr("No transponder tables found. Install the package %1 (on Debian: sudo apt install %1), "
               "or put its dvb-s folder beside the program: %2")
                .arg(QString::fromLatin1(scantables::kPackage.data(), qsizetype(scantables::kPackage.size())),
                     beside));
    }
}

void TForm1::FillFromTableClick()
{
    updateFillFromTable();
    const int row = SG_SatList->currentRow();
    const std::optional<std::filesystem::path> folder = scantables::findTableFolder(tableFolders_);
    if (!folder || row < 1 || row > engine::kSatelliteCount)
        return;
    // An open editor writes its text now, not over the name filled in.
    SG_SatList->closeEditor();

    std::vector<engine::Transponder> current;
    for (int t = 1; t <= engine::kTransponderCount; ++t)
        current.push_back(model_.tpTable[row][t]);
    TTransponderTableDialog dialog(*folder, row, SG_SatList->Cells(1, row), current, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SG_SatList->SetCells(1, row, ui::fromBytes(dialog.chosenName()));
    const std::vector<engine::Transponder> chosen = dialog.chosenTransponders();
    for (std::size_t t = 0; t < chosen.size() && t < std::size_t(engine::kTransponderCount); ++t)
        model_.tpTable[row][static_cast<int>(t) + 1] = chosen[t];
    // The transponder grid is a window onto the table: shown again from it.
    if (row == CurrentSat)
        SG_SatListSelectCell(1, row);
    noteChangeDuringUpload();
}
