#pragma once

// One LNB panel: the group box that shows an LNB's name, its two LOFs, its
// switch frequency and its 22 kHz mode, or one of the four MDU presets in
// their place, and collects them back into an engine::LnbSetting.

#include "engine/image.h"
#include "engine/model.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace ui {

class LnbPanel : public QGroupBox {
    Q_OBJECT
public:
    // The panel of LNB number, 1 to 4: the group box GroupBox<number> and
    // its fields Lnb<number>_Name, _LLof, _Sw, _HLof, _22Khz and _Mdu1 to
    // _Mdu4. Panel 1 holds the fixed universal LNB: shown, never edited.
    explicit LnbPanel(int number, QWidget *parent = nullptr);

    // Runs when a preset box becomes checked, by the user or by showLnb,
    // with the preset's label: the LNB takes it as its name at once.
    std::function<void(const std::string &label)> onPresetChosen;

    // A preset LNB checks its box, hides the value fields and shows the
    // preset's label as its name; any other LNB shows its name, its numbers
    // and the 22 kHz mode its low-LOF word holds.
    void showLnb(const engine::LnbSetting &lnb);

    // Stores the panel's numbers into lnb: a checked preset's, or the
    // fields' converted in the order LLof, Sw, HLof, each stored as soon as
    // it converts, then the 22 kHz mode added to the low-LOF word. A field
    // that does not convert throws a ui::FieldError naming the field, with
    // the message "'<text>' is not a valid integer value"; a low LOF the
    // word cannot hold (as typed, before the mode joins it), which would be
    // stored and sent as another number, throws one whose message names the
    // LNB, the field and the value. Either leaves the numbers before it
    // stored and the rest as they were.
    void collectNumbers(engine::LnbSetting &lnb) const;
    // Throws such a ui::FieldError for a switch frequency or high LOF the
    // meter cannot hold, which Send refuses; a file keeps them as typed.
    // Asked once collectNumbers has taken the fields.
    void refuseWhatTheMeterCannotHold() const;
    // What collectNumbers and the name would give, or nothing while a field
    // would refuse.
    std::optional<engine::LnbSetting> shownLnb() const;
    // The name field's text as the model holds it.
    std::string name() const;

    // The panel and its inputs in their tab order.
    QList<QWidget *> tabChain() const;
    // What the panel shows, field by field, to tell whether it changed.
    QStringList shownTexts() const;

    // Sets the labels' texts, and the preset boxes' tooltips that name
    // their numbers, in the language in effect.
    void retranslate();

signals:
    // A field, the 22 kHz mode or a preset box changed, by the user or the program.
    void changed();

private:
    // The click handler of preset box Lnb<n>_Mdu<k>, k = 1 to 4; it also
    // runs whenever the program changes the box.
    void MduClick(int k);
    void showValueFields(bool visible);
    // Panel 1: inputs disabled and caption drawn disabled, labels as in the
    // other panels.
    void showFixed();
    // The field's integer; with refuseOutOfRange, refused too when the meter cannot hold it.
    std::int32_t valueOf(QLineEdit *field, engine::LnbValueOutOfRange::Field which, bool refuseOutOfRange) const;
    bool hasPresetChecked() const;

    int number_ = 0;

    QLabel *nameLabel_ = nullptr;
    QLabel *lowLofLabel_ = nullptr;
    QLabel *switchFreqLabel_ = nullptr;
    QLabel *highLofLabel_ = nullptr;
    QLineEdit *name_ = nullptr;
    QLineEdit *lowLof_ = nullptr;
    QLineEdit *switchFreq_ = nullptr;
    QLineEdit *highLof_ = nullptr;
    QComboBox *tone22k_ = nullptr;
    // Mdu1 to Mdu4, checked against engine::kMduPresets in that order.
    std::array<QCheckBox *, 4> presetBoxes_{};
};

}  // namespace ui
