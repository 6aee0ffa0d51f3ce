#pragma once

// The satellite and transponder grids and LNB panels 2 to 4 as a view of the
// configuration the window edits: shown from it, taken back into it, and
// compared with what the file in use held when it was last opened or saved.
// The transponder grid shows the current satellite's transponders; the model
// takes them only when the grid is left, and the names only at Send, a save
// or the close.

#include "engine/model.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class TStringGrid;

namespace ui {

class LnbPanel;

class ConfigurationView {
public:
    using LnbPanels = std::array<LnbPanel *, engine::kLnbCount + 1>;  // 1 to 4

    // A preset chosen in a panel names its LNB in model at once, the fixed
    // LNB 1 included.
    ConfigurationView(TStringGrid *satList, TStringGrid *tpList, const LnbPanels &lnbs, engine::Configuration &model);

    // The satellite whose transponders the transponder grid shows.
    int currentSat() const { return currentSat_; }
    // Shows that satellite's transponders from the model.
    void showSatellite(int satellite);
    // Replaces the model with config and shows it, the current satellite's
    // transponders as before; what an editor holds is replaced too.
    void show(const engine::Configuration &config);

    // Takes the transponder grid's cells into the current satellite's; a
    // cell that does not convert ends it there with a ui::FieldError naming
    // its place, the cells before it taken.
    void takeTransponders();
    // Takes the satellite names as the grid shows them.
    void takeSatNames();
    // Takes LNBs 2 to 4 from their panels; a field that does not convert, or
    // a low LOF its word cannot hold, ends it there with a ui::FieldError,
    // before any name is taken.
    void takeLnbs();
    // The transponders, the names and the LNBs, in that order.
    void takeEdits();
    // Throws a ui::FieldError for the first value of an LNB panel the meter
    // cannot hold; asked once takeLnbs has taken them.
    void refuseWhatTheMeterCannotHold() const;

    // What the grids and the panels show, field by field.
    QStringList shownTexts() const;
    // The configuration they show, the transponder grid's cells as typed;
    // nothing while one of them shows what is not a value.
    std::optional<engine::Configuration> shownConfiguration() const;

    // Remembers what is shown as what the file in use holds.
    void markSaved() { savedTexts_ = shownTexts(); }
    // Whether what is shown differs from it; nothing before the first
    // markSaved, when there is nothing to compare.
    std::optional<bool> differsFromSaved() const;

    // What an edit of a cell of each grid may hold.
    static QString satListEditMask(int column, int row);
    static QString tpListEditMask(int column, int row);

private:
    TStringGrid *satList_;
    TStringGrid *tpList_;
    LnbPanels lnbs_;
    engine::Configuration &model_;
    int currentSat_ = 1;
    QStringList savedTexts_;
};

}  // namespace ui
