#pragma once

// The satellite grid's menu: "Fill from transponder table…" writes a
// satellite's name into its row, where typed names live too, and the chosen
// transponders into the transponder table; the name reaches the model at
// Send and at close, as a typed one does.

#include "engine/model.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class TStringGrid;

namespace ui {

class FillFromTableMenu : public QObject {
    Q_OBJECT
public:
    // satelliteGrid shows the satellites in rows 1 to 8, names in column 1;
    // tpTable is the model's, which the fill writes into; filled runs with
    // the row after each fill. The menu and the dialog belong to window.
    FillFromTableMenu(TStringGrid *satelliteGrid, engine::TpTable &tpTable, std::vector<std::filesystem::path> folders,
                      std::function<void(int row)> filled, QWidget *window);

    // Where the tables are looked for, in this order; the first folder that
    // holds one is used.
    void setFolders(std::vector<std::filesystem::path> folders);
    // Says the entry and its tip again in the language in effect.
    void retranslate() { update(); }

private:
    // The action is enabled only while a folder holds tables; its tip says
    // which folder, or how to get the tables.
    void update();
    void fill();

    TStringGrid *grid_;
    engine::TpTable &tpTable_;
    std::vector<std::filesystem::path> folders_;
    std::function<void(int row)> filled_;
    QWidget *window_;
    QAction *action_ = nullptr;
    QMenu *menu_ = nullptr;
};

}  // namespace ui
