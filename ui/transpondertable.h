#pragma once

// The dialog that fills one satellite row from the transponder tables: a
// filter and the satellites from east to west, the chosen one's transponders
// with the four that test a dish checked, at most four checked at a time.

#include "engine/model.h"
#include "scantables/scantable.h"

#include <QDialog>

#include <filesystem>
#include <string>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class TTransponderTableDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxChecked = engine::kTransponderCount;

    // satelliteRow is the grid row to fill, 1 to 8; currentName and
    // currentTransponders what it holds now. Opened on a row it filled, the
    // dialog chooses that satellite at the start: the one file whose name in
    // the meter and whose four the row holds.
    TTransponderTableDialog(const std::filesystem::path &folder, int satelliteRow, const QString &currentName,
                            const std::vector<engine::Transponder> &currentTransponders = {},
                            QWidget *parent = nullptr);

    // Once OK is pressed: the satellite's name in the meter, and the checked
    // transponders as the meter holds them, in frequency order.
    std::string chosenName() const;
    std::vector<engine::Transponder> chosenTransponders() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void filterSatellites();
    void showTransponders();
    void checkChanged(QTreeWidgetItem *item, int column);
    void updateCheckable();
    int checkedCount() const;
    void chooseFilledFrom(const std::string &name, const std::vector<engine::Transponder> &transponders);
    const scantables::Satellite *chosenSatellite() const;

    int satelliteRow_;
    std::vector<scantables::Satellite> satellites_;
    scantables::Table table_;  // the chosen satellite's

    QLineEdit *filter_ = nullptr;
    QLabel *shown_ = nullptr;
    QTreeWidget *satelliteList_ = nullptr;
    QTreeWidget *transponderList_ = nullptr;
    QLabel *checked_ = nullptr;
    QLabel *problems_ = nullptr;
    QDialogButtonBox *buttons_ = nullptr;
    bool updating_ = false;
};
