/*
 * Checks how ui::ConfigurationView moves a configuration between the grids, the LNB panel and the
 * model it was given. show() fills both the widgets and the model, while later edits in the grids
 * stay there until takeEdits() or takeTransponders() converts them into model_.
 * shownConfiguration() returns the converted texts as a configuration of its own, and
 * differsFromSaved() compares with the texts kept by markSaved(). The transponder grid holds one
 * satellite at a time, so showSatellite() has to come before its cells are read or set.
 */
#include "ui/configurationview.h"

#include "ui/codepage.h"
#include "ui/fielderror.h"
#include "ui/lnbpanel.h"
#include "ui/maincontrols.h"
#include "ui/stringgrid.h"

#include <QtTest>

#include <optional>

namespace {

// Satellite and LNB names with the Turkish letters of the code page, a
// transponder off the first satellite, and a 22 kHz mode in a low-LOF word.
engine::Configuration turkishConfiguration()
{
    engine::Configuration config;
    config.satNames[1] = ui::toBytes(QStringLiteral("TÜRKSAT 4A"));
    config.satNames[2] = ui::toBytes(QStringLiteral("İZMİR ŞĞ"));
    config.satNames[8] = ui::toBytes(QStringLiteral("ÇIĞIR ıö"));
    // Indexed by satellite, then transponder, both counted from 1: this is transponder 1 of
    // satellite 1, the next line transponder 3 of satellite 7.
    config.tpTable[1][1] = {12015, "H", 27500};
    config.tpTable[7][3] = {10964, "V", 30000};
    config.lnbs[2] = {ui::toBytes(QStringLiteral("ÇANAK")), 9750, 11700, 10600};
    config.lnbs[3] = {"KU", 9750 | engine::LnbWord::kToneOnBit, 11700, 10600};
    return config;
}

}  // namespace

class TestConfigurationView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showThenTakeKeepsTheConfiguration();
    void editsAreTakenAndComparedWithTheSavedTexts();
    void aCellThatDoesNotConvertNamesItsPlace();

private:
    QWidget *client_ = nullptr;
    ui::MainControls controls_;
    engine::Configuration model_;
    std::optional<ui::ConfigurationView> view_;
};

void TestConfigurationView::init()
{
    client_ = new QWidget;
    controls_ = ui::MainControls(client_, client_);
    model_ = engine::Configuration();
    // Emplaced here because the grids it works on are made anew for every test. The view writes to
    // this very model_, which the tests then read.
    view_.emplace(controls_.SG_SatList, controls_.SG_TPList, controls_.Lnb, model_);
}

void TestConfigurationView::cleanup()
{
    // The view works on controls made for client_, so it goes before client_ is deleted.
    view_.reset();
    delete client_;
}

void TestConfigurationView::showThenTakeKeepsTheConfiguration()
{
    const engine::Configuration config = turkishConfiguration();
    view_->show(config);
    QCOMPARE(controls_.SG_SatList->Cells(1, 2), QStringLiteral("İZMİR ŞĞ"));
    QCOMPARE(controls_.SG_TPList->Cells(1, 1), QStringLiteral("12015"));
    QVERIFY(view_->shownConfiguration() == config);

    // The current satellite stays so when another configuration is shown.
    view_->showSatellite(7);
    QCOMPARE(controls_.SG_TPList->Cells(1, 3), QStringLiteral("10964"));
    // show() fills the model as well. Emptying it first keeps the last comparison from passing on
    // what the earlier show() left there.
    model_ = engine::Configuration();
    view_->show(config);
    QCOMPARE(view_->currentSat(), 7);
    QCOMPARE(controls_.SG_TPList->Cells(1, 3), QStringLiteral("10964"));

    view_->takeEdits();
    QVERIFY(model_ == config);
}

void TestConfigurationView::editsAreTakenAndComparedWithTheSavedTexts()
{
    QCOMPARE(view_->differsFromSaved(), std::optional<bool>());  // nothing saved to compare with
    const engine::Configuration config = turkishConfiguration();
    view_->show(config);
    view_->showSatellite(7);
    view_->markSaved();
    QCOMPARE(view_->differsFromSaved(), std::optional<bool>(false));

    controls_.SG_SatList->SetCells(1, 3, QStringLiteral("ŞİLE"));
    // The trailing blanks are part of the text but not of the number: the cell is taken as 10965.
    controls_.SG_TPList->SetCells(1, 3, QStringLiteral("10965  "));
    QCOMPARE(view_->differsFromSaved(), std::optional<bool>(true));
    // Names and transponders reach the model only when taken.
    QVERIFY(model_ == config);

    engine::Configuration expected = config;
    expected.satNames[3] = ui::toBytes(QStringLiteral("ŞİLE"));
    expected.tpTable[7][3].Frequency = 10965;
    QVERIFY(view_->shownConfiguration() == expected);
    view_->takeEdits();
    QVERIFY(model_ == expected);

    // The comparison is of texts, not of the model: with the old texts back nothing differs,
    // although model_ still holds the edited values.
    controls_.SG_SatList->SetCells(1, 3, ui::fromBytes(config.satNames[3]));
    controls_.SG_TPList->SetCells(1, 3, QStringLiteral("10964"));
    QCOMPARE(view_->differsFromSaved(), std::optional<bool>(false));
}

void TestConfigurationView::aCellThatDoesNotConvertNamesItsPlace()
{
    view_->showSatellite(5);
    controls_.SG_TPList->SetCells(1, 1, QStringLiteral("11111"));
    controls_.SG_TPList->SetCells(1, 2, QStringLiteral("12222"));
    // Column 3 is the symbol rate and row 2 the transponder, which is what the place in the error
    // has to say.
    controls_.SG_TPList->SetCells(3, 2, QStringLiteral("2x"));
    // One bad cell leaves no configuration at all; here that is an empty optional, where
    // takeTransponders() throws.
    QVERIFY(!view_->shownConfiguration());
    try {
        view_->takeTransponders();
        QFAIL("the symbol rate '2x' was taken");
    } catch (const ui::FieldError &failure) {
        QCOMPARE(QString::fromUtf8(failure.what()), QStringLiteral("'2x' is not a valid integer value"));
        const ui::FieldPlace &place = failure.place();
        QCOMPARE(place.field, ui::FieldPlace::Field::SymbolRate);
        QCOMPARE(place.number, 5);
        QCOMPARE(place.transponder, 2);
        QCOMPARE(place.widget.data(), static_cast<QWidget *>(controls_.SG_TPList));
        QCOMPARE(place.column, 3);
        QCOMPARE(place.row, 2);
    }
    // The cells before it are taken, the rest left as they were.
    QCOMPARE(model_.tpTable[5][1].Frequency, 11111);
    QCOMPARE(model_.tpTable[5][2].Frequency, 12222);
    QCOMPARE(model_.tpTable[5][2].SymbolRate, engine::kDefaultSymbolRate);
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here too.
QTEST_MAIN(TestConfigurationView)
#include "tst_configurationview.moc"
