/*
 * Copies values between the grids and panels and the engine::Configuration they edit, with
 * satellites, transponders and LNBs all counted from 1. The transponder grid holds one satellite
 * at a time, so its cells must be taken with takeTransponders() before showSatellite() fills it
 * with another's. Unsaved changes are found by comparing texts: shownTexts() lists every field in
 * a fixed order, and markSaved() keeps that list for differsFromSaved().
 */
#include "ui/configurationview.h"

#include "ui/codepage.h"
#include "ui/fielderror.h"
#include "ui/fields.h"
#include "ui/lnbpanel.h"
#include "ui/stringgrid.h"

#include <exception>

namespace ui {

ConfigurationView::ConfigurationView(TStringGrid *satList, TStringGrid *tpList, const LnbPanels &lnbs,
                                     engine::Configuration &model)
    : satList_(satList), tpList_(tpList), lnbs_(lnbs), model_(model)
{
    for (int n = 1; n <= engine::kLnbCount; ++n)
        lnbs_[static_cast<std::size_t>(n)]->onPresetChosen = [this, n](const std::string &label) {
            // Written to the model directly because takeLnbs() starts at LNB 2 and would never
            // fetch the name of LNB 1.
            model_.lnbs[n].Name = label;
        };
}

// satellite must lie between 1 and kSatelliteCount, as it indexes the table directly. Cells not
// yet taken are overwritten.
void ConfigurationView::showSatellite(int satellite)
{
    currentSat_ = satellite;
    for (int t = 1; t <= engine::kTransponderCount; ++t) {
        const engine::Transponder &tp = model_.tpTable[currentSat_][t];
        tpList_->SetCells(1, t, QString::number(tp.Frequency));
        tpList_->SetCells(2, t, fromBytes(tp.Polarisation));
        tpList_->SetCells(3, t, QString::number(tp.SymbolRate));
    }
}

void ConfigurationView::show(const engine::Configuration &config)
{
    // The editors close while the model still holds the old configuration, so anything closing
    // them stores is replaced by the lines below.
    satList_->closeEditor();
    tpList_->closeEditor();
    // model_ is a reference, so this assignment changes the configuration of whoever created the
    // view.
    model_ = config;
    for (int s = 1; s <= engine::kSatelliteCount; ++s)
        satList_->SetCells(1, s, fromBytes(model_.satNames[s]));
    for (int n = 1; n <= engine::kLnbCount; ++n)
        lnbs_[static_cast<std::size_t>(n)]->showLnb(model_.lnbs[n]);
    showSatellite(currentSat_);
}

void ConfigurationView::takeTransponders()
{
    using Field = FieldPlace::Field;
    for (int t = 1; t <= engine::kTransponderCount; ++t) {
        engine::Transponder &tp = model_.tpTable[currentSat_][t];
        // Each value goes into the model as soon as it converts. If the symbol rate in row 3 is
        // bad, rows 1 and 2 and the frequency and polarisation of row 3 are already new, while the
        // rest keeps its old values.
        tp.Frequency = toInteger(withoutTrailingSpaces(tpList_->Cells(1, t)),
                                 FieldPlace::cell(tpList_, 1, t, currentSat_, t, Field::Frequency));
        tp.Polarisation = toBytes(tpList_->Cells(2, t));
        tp.SymbolRate = toInteger(withoutTrailingSpaces(tpList_->Cells(3, t)),
                                  FieldPlace::cell(tpList_, 3, t, currentSat_, t, Field::SymbolRate));
    }
}

void ConfigurationView::takeSatNames()
{
    for (int s = 1; s <= engine::kSatelliteCount; ++s)
        model_.satNames[s] = toBytes(satList_->Cells(1, s));
}

void ConfigurationView::takeLnbs()
{
    for (int n = 2; n <= engine::kLnbCount; ++n)
        lnbs_[static_cast<std::size_t>(n)]->collectNumbers(model_.lnbs[n]);
    // A second pass, so that names change only once all the numbers have converted: a bad number
    // in panel 3 leaves LNB 2 with new numbers and its old name.
    for (int n = 2; n <= engine::kLnbCount; ++n)
        model_.lnbs[n].Name = lnbs_[static_cast<std::size_t>(n)]->name();
}

void ConfigurationView::takeEdits()
{
    // The transponders come first, so a cell that does not convert leaves the names and LNBs in
    // the model as they were.
    takeTransponders();
    takeSatNames();
    takeLnbs();
}

void ConfigurationView::refuseWhatTheMeterCannotHold() const
{
    for (int n = 2; n <= engine::kLnbCount; ++n)
        lnbs_[static_cast<std::size_t>(n)]->refuseWhatTheMeterCannotHold();
}

QStringList ConfigurationView::shownTexts() const
{
    QStringList texts;
    for (int s = 1; s <= engine::kSatelliteCount; ++s)
        texts << satList_->Cells(1, s);
    for (int s = 1; s <= engine::kSatelliteCount; ++s) {
        for (int t = 1; t <= engine::kTransponderCount; ++t) {
            // The current satellite is read from the grid, so edits not yet taken count as well.
            // The others come from the model, formatted as showSatellite() formats them, so that
            // merely switching satellites makes no difference.
            if (s == currentSat_) {
                texts << tpList_->Cells(1, t) << tpList_->Cells(2, t) << tpList_->Cells(3, t);
                continue;
            }
            const engine::Transponder &tp = model_.tpTable[s][t];
            texts << QString::number(tp.Frequency) << fromBytes(tp.Polarisation) << QString::number(tp.SymbolRate);
        }
    }
    for (int n = 2; n <= engine::kLnbCount; ++n)
        texts << lnbs_[static_cast<std::size_t>(n)]->shownTexts();
    return texts;
}

std::optional<engine::Configuration> ConfigurationView::shownConfiguration() const
{
    // Works on a copy, so asking never takes an edit into the model. The copy also supplies what
    // is not read below: LNB 1 and the other satellites' transponders.
    engine::Configuration shown = model_;
    for (int s = 1; s <= engine::kSatelliteCount; ++s)
        shown.satNames[s] = toBytes(satList_->Cells(1, s));
    for (int t = 1; t <= engine::kTransponderCount; ++t) {
        engine::Transponder &tp = shown.tpTable[currentSat_][t];
        try {
            tp.Frequency = toInteger(withoutTrailingSpaces(tpList_->Cells(1, t)));
            tp.SymbolRate = toInteger(withoutTrailingSpaces(tpList_->Cells(3, t)));
        } catch (const std::exception &) {
            return std::nullopt;
        }
        tp.Polarisation = toBytes(tpList_->Cells(2, t));
    }
    for (int n = 2; n <= engine::kLnbCount; ++n) {
        const std::optional<engine::LnbSetting> lnb = lnbs_[static_cast<std::size_t>(n)]->shownLnb();
        if (!lnb)
            return std::nullopt;
        shown.lnbs[n] = *lnb;
    }
    return shown;
}

std::optional<bool> ConfigurationView::differsFromSaved() const
{
    if (savedTexts_.isEmpty())
        return std::nullopt;
    // Texts are compared, not values: 011 typed over 11 counts as a change while it stands in the
    // grid.
    return shownTexts() != savedTexts_;
}

QString ConfigurationView::satListEditMask(int, int)
{
    return QStringLiteral("CCCCCCCCCCC");
}

// Column 2 is the polarisation; the frequency and the symbol rate share a mask of five places.
QString ConfigurationView::tpListEditMask(int column, int)
{
    // Only "H" is horizontal, so an "h" typed is taken as the "H" it was meant as.
    return column == 2 ? QStringLiteral("[HV]") : QStringLiteral("99999");
}

}  // namespace ui
