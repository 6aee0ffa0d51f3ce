/*
 * Moves one LNB's settings between the model and a set of Qt inputs at fixed positions. showLnb
 * fills the inputs; collectNumbers reads the numbers back and throws on a bad field, which
 * shownLnb turns into an empty result. The preset boxes decide which source counts: with one
 * checked, the numbers come from engine::kMduPresets and the hidden fields are ignored. MduClick
 * hangs on the boxes' toggled signal, so it reacts to showLnb as well as to clicks, and it clears
 * the other boxes when one is checked.
 */
#include "ui/lnbpanel.h"

#include "session/checks.h"
#include "ui/codepage.h"
#include "ui/fielderror.h"
#include "ui/fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

namespace ui {

namespace {

constexpr int kNameTypedMax = 7;

// The 22 kHz combo's items are OFF, ON and AUTO; no selection counts as AUTO.
engine::Tone22k toneAt(int index)
{
    switch (index) {
    case 0: return engine::Tone22k::Off;
    case 1: return engine::Tone22k::On;
    default: return engine::Tone22k::Auto;
    }
}

// The inverse of toneAt: both depend on the order in which the constructor adds the combo's items,
// so all three must change together.
int indexOf(engine::Tone22k tone)
{
    switch (tone) {
    case engine::Tone22k::On: return 1;
    case engine::Tone22k::Auto: return 2;
    case engine::Tone22k::Off: break;
    }
    return 0;
}

// Callers that hold a box number from 1 to 4 subtract one first. A negative index would wrap to a
// huge value and reach outside the array.
std::size_t at(int index)
{
    return static_cast<std::size_t>(index);
}

}  // namespace

LnbPanel::LnbPanel(int number, QWidget *parent)
    : QGroupBox(QStringLiteral("LNB%1").arg(number), parent), number_(number)
{
    setObjectName(QStringLiteral("GroupBox%1").arg(number));
    resize(177, 177);
    const QString prefix = QStringLiteral("Lnb%1_").arg(number);

    nameLabel_ = labelAt(this, QString(), 16, 20, QStringLiteral("LnbName%1").arg(number));
    name_ = placed(new QLineEdit(QStringLiteral("UNIVERSAL"), this), prefix + QStringLiteral("Name"), 88, 16, 73, 21);
    name_->setValidator(new EncodableTextValidator(name_));
    limitTyping(name_, kNameTypedMax);
    lowLofLabel_ = labelAt(this, QString(), 16, 43);
    lowLof_ = placed(new QLineEdit(QStringLiteral("9750"), this), prefix + QStringLiteral("LLof"), 88, 40, 57, 21);
    switchFreqLabel_ = labelAt(this, QString(), 16, number == 3 ? 66 : 67);
    switchFreq_ = placed(new QLineEdit(QStringLiteral("11700"), this), prefix + QStringLiteral("Sw"), 88, 64, 57, 21);
    highLofLabel_ = labelAt(this, QString(), 16, 92);
    highLof_ = placed(new QLineEdit(QStringLiteral("10600"), this), prefix + QStringLiteral("HLof"), 88, 88, 57, 21);
    labelAt(this, QStringLiteral("22 Khz"), 16, 116);
    tone22k_ = placed(new QComboBox(this), prefix + QStringLiteral("22Khz"), 88, 112, 73, 21);
    tone22k_->setEditable(true);
    // Typed text is not added as a fourth item, so indexes 0 to 2 keep the meanings toneAt and
    // indexOf give them.
    tone22k_->setInsertPolicy(QComboBox::NoInsert);
    tone22k_->addItems({QStringLiteral("OFF"), QStringLiteral("ON"), QStringLiteral("AUTO")});
    tone22k_->setCurrentIndex(2);

    // Mdu1 is captioned "MDU5": the boxes follow the order presets are tested in.
    struct BoxPlace {
        int left, top, width;
    };
    // Indexed by k - 1, not by position on screen: Mdu1 sits lower right, Mdu2 upper left, Mdu3
    // upper right and Mdu4 lower left.
    constexpr std::array<BoxPlace, 4> places{{{88, 152, 65}, {16, 136, 65}, {88, 136, 73}, {16, 152, 65}}};
    for (int k = 1; k <= 4; ++k) {
        const BoxPlace &place = places[at(k - 1)];
        const QString label = QString::fromLatin1(engine::kMduPresets[at(k - 1)].label);
        auto *box = placed(new QCheckBox(label, this), prefix + QStringLiteral("Mdu%1").arg(k), place.left, place.top,
                           place.width, 17);
        presetBoxes_[at(k - 1)] = box;
        connect(box, &QCheckBox::toggled, this, [this, k] { MduClick(k); });
    }

    for (QLineEdit *edit : {name_, lowLof_, switchFreq_, highLof_}) {
        edit->setFrame(true);
        connect(edit, &QLineEdit::textChanged, this, &LnbPanel::changed);
    }
    connect(tone22k_, &QComboBox::currentTextChanged, this, &LnbPanel::changed);
    // Connected after MduClick, and Qt runs slots in connection order: when a box's own toggle
    // reaches changed, the other boxes and the fields' visibility are already settled.
    for (QCheckBox *box : presetBoxes_)
        connect(box, &QCheckBox::toggled, this, &LnbPanel::changed);
    // The four translated labels were created empty and get their first text and size here.
    retranslate();
    if (number == 1)
        showFixed();
}

void LnbPanel::retranslate()
{
    const std::array<std::pair<QLabel *, QString>, 4> labels{{{nameLabel_, tr("Lnb Name")},
                                                             {lowLofLabel_, tr("Low LOF")},
                                                             {switchFreqLabel_, tr("Switch FRQ")},
                                                             {highLofLabel_, tr("High LOF")}}};
    for (const auto &[label, text] : labels) {
        label->setText(text);
        label->adjustSize();
    }
    // A checked preset hides the fields, so its box says what it sends.
    for (std::size_t k = 0; k < presetBoxes_.size(); ++k) {
        const engine::MduPreset &preset = engine::kMduPresets[k];
        presetBoxes_[k]->setToolTip(tr("%1: low LOF %2, switch frequency %3, high LOF %4")
                                        .arg(QString::fromLatin1(preset.label), QString::number(preset.lowLof),
                                             QString::number(preset.switchFreq), QString::number(preset.highLof)));
    }
}

void LnbPanel::showFixed()
{
    // Disabling the box itself would grey its labels too, which stay as in
    // the other panels.
    for (QWidget *input :
         std::initializer_list<QWidget *>{name_, lowLof_, switchFreq_, highLof_, tone22k_, presetBoxes_[0],
                                          presetBoxes_[1], presetBoxes_[2], presetBoxes_[3]})
        input->setEnabled(false);
    QPalette captionPalette = palette();
    QPalette labelPalette = captionPalette;
    const QColor disabledText = captionPalette.color(QPalette::Disabled, QPalette::WindowText);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        captionPalette.setColor(group, QPalette::WindowText, disabledText);
        // Set explicitly, or the labels would inherit the caption's colour.
        labelPalette.setColor(group, QPalette::WindowText, labelPalette.color(group, QPalette::WindowText));
    }
    setPalette(captionPalette);
    // The "22 Khz" label is kept in no member, so the labels are looked up among the children.
    for (QLabel *label : findChildren<QLabel *>())
        label->setPalette(labelPalette);
}

// The name comes last although it is drawn at the top, so Tab goes from the panel to the low LOF
// first. The const_cast is needed because this is const here while the list holds mutable widgets.
QList<QWidget *> LnbPanel::tabChain() const
{
    return {const_cast<LnbPanel *>(this),
            lowLof_,
            switchFreq_,
            highLof_,
            tone22k_,
            presetBoxes_[0],
            presetBoxes_[1],
            presetBoxes_[2],
            presetBoxes_[3],
            name_};
}

QStringList LnbPanel::shownTexts() const
{
    QStringList texts{name_->text(), lowLof_->text(), switchFreq_->text(), highLof_->text(), tone22k_->currentText()};
    for (const QCheckBox *box : presetBoxes_)
        texts << (box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return texts;
}

// Hiding keeps the texts, so the numbers typed before a preset was checked reappear when it is
// unchecked. The labels stay visible.
void LnbPanel::showValueFields(bool visible)
{
    for (QWidget *field : std::initializer_list<QWidget *>{name_, lowLof_, switchFreq_, highLof_, tone22k_})
        field->setVisible(visible);
}

void LnbPanel::showLnb(const engine::LnbSetting &lnb)
{
    // The low-LOF word is compared whole, before its mode is split off.
    const std::optional<int> preset = engine::findMduPreset(lnb.LowLof, lnb.SwitchFreq, lnb.HighLof);
    if (preset) {
        presetBoxes_[at(*preset)]->setChecked(true);
        const std::string label(engine::kMduPresets[at(*preset)].label);
        // setChecked emits nothing if the box was already checked, so MduClick may not have run.
        // Name and callback are therefore handled here too; when the box was clear, the callback
        // runs twice with the same label.
        fillField(name_, fromBytes(label));
        if (onPresetChosen)
            onPresetChosen(label);
        return;
    }
    for (QCheckBox *box : presetBoxes_)
        box->setChecked(false);
    setUncut(name_, fromBytes(lnb.Name));
    tone22k_->setCurrentIndex(indexOf(engine::LnbWord::mode(lnb.LowLof)));
    fillField(lowLof_, QString::number(engine::LnbWord::lof(lnb.LowLof)));
    fillField(switchFreq_, QString::number(lnb.SwitchFreq));
    fillField(highLof_, QString::number(lnb.HighLof));
    // Boxes that were already clear emit no toggled, so MduClick cannot be relied on to show the
    // fields.
    showValueFields(true);
}

void LnbPanel::MduClick(int k)
{
    // Unchecking leaves the preset's label in the name field and does not call onPresetChosen.
    if (!presetBoxes_[at(k - 1)]->isChecked()) {
        showValueFields(true);
        return;
    }
    for (int other = 1; other <= 4; ++other) {
        if (other != k)
            presetBoxes_[at(other - 1)]->setChecked(false);
    }
    // Must follow the loop. With Mdu2 checked, checking Mdu1 unchecks box 2, which runs a nested
    // MduClick(2) that shows the fields again; hiding them earlier would be undone.
    showValueFields(false);
    const std::string label(engine::kMduPresets[at(k - 1)].label);
    fillField(name_, fromBytes(label));
    if (onPresetChosen)
        onPresetChosen(label);
}

bool LnbPanel::hasPresetChecked() const
{
    return std::any_of(presetBoxes_.begin(), presetBoxes_.end(), [](const QCheckBox *box) { return box->isChecked(); });
}

void LnbPanel::collectNumbers(engine::LnbSetting &lnb) const
{
    const auto checked =
        std::find_if(presetBoxes_.begin(), presetBoxes_.end(), [](const QCheckBox *box) { return box->isChecked(); });
    if (checked != presetBoxes_.end()) {
        const engine::MduPreset &preset = engine::kMduPresets[at(static_cast<int>(checked - presetBoxes_.begin()))];
        // Stored as the table has it, without encode: the combo's mode plays no part, and
        // unreadable text in a hidden field cannot throw.
        lnb.LowLof = preset.lowLof;
        lnb.SwitchFreq = preset.switchFreq;
        lnb.HighLof = preset.highLof;
        return;
    }
    using Field = engine::LnbValueOutOfRange::Field;
    // Beyond 14 bits the low LOF would run into the 22 kHz bits of its word:
    // stored so, it would read back as another number and mode.
    lnb.LowLof = valueOf(lowLof_, Field::LowLof, true);
    lnb.SwitchFreq = valueOf(switchFreq_, Field::SwitchFreq, false);
    lnb.HighLof = valueOf(highLof_, Field::HighLof, false);
    // Encoding waits until all three fields have converted, so a throw from either line above
    // leaves the low LOF stored without its mode.
    lnb.LowLof = engine::LnbWord::encode(lnb.LowLof, toneAt(tone22k_->currentIndex()));
}

void LnbPanel::refuseWhatTheMeterCannotHold() const
{
    if (hasPresetChecked())
        return;  // a preset's numbers all fit
    using Field = engine::LnbValueOutOfRange::Field;
    // Called only for the throw; the values are dropped. If both are out of range, the switch
    // frequency is the one reported. The low LOF was already range-checked by collectNumbers.
    valueOf(switchFreq_, Field::SwitchFreq, true);
    valueOf(highLof_, Field::HighLof, true);
}

std::int32_t LnbPanel::valueOf(QLineEdit *field, engine::LnbValueOutOfRange::Field which, bool refuseOutOfRange) const
{
    using Field = engine::LnbValueOutOfRange::Field;
    const FieldPlace::Field placed = which == Field::LowLof       ? FieldPlace::Field::LowLof
                                     : which == Field::SwitchFreq ? FieldPlace::Field::SwitchFreq
                                                                  : FieldPlace::Field::HighLof;
    const FieldPlace place = FieldPlace::lnbField(field, number_, placed);
    const std::int32_t value = toInteger(field->text(), place);
    if (!refuseOutOfRange)
        return value;
    if (const std::optional<engine::LnbValueOutOfRange> found = engine::lnbValueOutOfRange(number_, which, value)) {
        // The lambda owns a copy of the problem, since found is gone once the exception leaves
        // this scope.
        throw FieldError(session::problemText(*found).toStdString(), place,
                         [found = *found] { return session::problemText(found); });
    }
    return value;
}

// Works on a local setting, so numbers stored before a field refused are discarded with it.
// Exceptions other than FieldError pass through.
std::optional<engine::LnbSetting> LnbPanel::shownLnb() const
{
    engine::LnbSetting lnb;
    try {
        collectNumbers(lnb);
    } catch (const FieldError &) {
        return std::nullopt;
    }
    lnb.Name = name();
    return lnb;
}

std::string LnbPanel::name() const
{
    return toBytes(name_->text());
}

}  // namespace ui
