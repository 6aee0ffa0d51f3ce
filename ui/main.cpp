#include "ui/main.h"

#include "serial/commportdriver.h"
#include "settings/integer.h"
#include "settings/location.h"
#include "ui/codepage.h"
#include "ui/maskedit.h"
#include "ui/stringgrid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QValidator>

#include <algorithm>
#include <exception>

namespace {

constexpr int kProgressMax = 61;
constexpr int kLnbNameTypedMax = 7;

QFont fontOf(const QString &family, QFont::StyleHint hint, int pixelSize, bool bold = false)
{
    QFont font(family);
    font.setStyleHint(hint);  // the nearest match where the family is missing
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The failure quotes the text as typed, in the window's own characters.
std::int32_t StrToInt(const QString &text)
{
    const std::optional<std::int32_t> value = settings::parseInteger(ui::toBytes(text));
    if (!value || !ui::isEncodable(text))
        throw settings::Error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return *value;
}

QString withoutTrailingSpaces(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

// Refuses typed characters that have no byte in the window's code page.
class EncodableTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override { return ui::isEncodable(input) ? Acceptable : Invalid; }
};

// The name field takes at most seven typed characters, but a longer name
// loaded from the file is shown whole and may be shortened: the limit follows
// the text down to seven and never cuts what is there.
void limitTyping(QLineEdit *edit, int maxTyped)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, maxTyped](const QString &text) {
        edit->setMaxLength(std::max<int>(maxTyped, static_cast<int>(text.size())));
    });
    edit->setMaxLength(std::max<int>(maxTyped, static_cast<int>(edit->text().size())));
}

// A text the program puts into a field shows from its first character; the
// field would otherwise scroll to the cursor, which setText leaves at the end.
void fillField(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    edit->setCursorPosition(0);
}

void setUncut(QLineEdit *edit, const QString &text)
{
    edit->setMaxLength(std::max(edit->maxLength(), static_cast<int>(text.size())));
    fillField(edit, text);
}

QLabel *labelAt(QWidget *parent, const QString &text, int left, int top, const QString &name = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

template <typename Widget>
Widget *placed(Widget *widget, const QString &name, int left, int top, int width, int height)
{
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    return widget;
}

}  // namespace

TForm1::TForm1(const std::filesystem::path &settingsFile, TCommPortDriver *cpd, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      settingsFile_(settingsFile), CPD(cpd), transfer_(model_, *cpd)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VELMORA DOWNLOADER Ver.2.1 (08/07/2013)"));
    setFont(fontOf(QStringLiteral("Verdana"), QFont::SansSerif, 11));
    // The palette's window colour is the system's button-face colour.
    setBackgroundRole(QPalette::Window);
    // The client area of a 523 x 706 window with the usual frame.
    resize(507, 668);
    move(498, 177);

    createControls();

    transfer_.onProgress = [this](int slot) {
        PB_Upload->setValue(std::min(slot, kProgressMax));
        if (CPD->Connected())
            showStatus(tr("sending slot %1 of 63").arg(slot));
    };
    transfer_.onComplete = [this] {
        Timer1->start();
        showStatus(tr("download complete"));
    };
    CPD->OnReceiveData = [this](QObject *Sender, const void *DataPtr, int DataSize) {
        CPDReceiveData(Sender, DataPtr, DataSize);
    };
    connect(CPD, &TCommPortDriver::stateChanged, this, &TForm1::showPortState);

    FormCreate();
}

TForm1::TForm1(const QString &settingsFile, TCommPortDriver *cpd, QWidget *parent)
    : TForm1(std::filesystem::path(QDir::toNativeSeparators(settingsFile).toStdU16String()), cpd, parent)
{
}

TForm1::~TForm1()
{
    CPD->OnReceiveData = nullptr;
}

void TForm1::createControls()
{
    ComboBox1 = placed(new QComboBox(this), QStringLiteral("ComboBox1"), 24, 8, 81, 21);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    for (int number = 1; number <= settings::kPortCount; ++number)
        ComboBox1->addItem(QStringLiteral("COM%1").arg(number));
    ComboBox1->setCurrentIndex(0);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TForm1::ComboBox1Change);

    Button6 = placed(new QPushButton(QStringLiteral("Send"), this), QStringLiteral("Button6"), 120, 8, 75, 25);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);

    Label17 = placed(new QLabel(QStringLiteral("Download Successful"), this), QStringLiteral("Label17"), 216, 12,
                     152, 16);
    Label17->setFont(fontOf(QStringLiteral("Verdana"), QFont::SansSerif, 13, true));
    QPalette green = Label17->palette();
    green.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
    Label17->setPalette(green);
    // The nearest match for Verdana may be wider; the caption is never cut.
    Label17->resize(std::max(152, Label17->sizeHint().width()), 16);

    PB_Upload = placed(new QProgressBar(this), QStringLiteral("PB_Upload"), 24, 40, 361, 17);
    PB_Upload->setRange(0, kProgressMax);
    PB_Upload->setValue(0);
    PB_Upload->setTextVisible(false);

    const QFont gridFont = fontOf(QStringLiteral("Courier New"), QFont::TypeWriter, 11);
    SG_SatList = placed(new TStringGrid(2, 9, this), QStringLiteral("SG_SatList"), 24, 64, 153, 161);
    SG_SatList->setFont(gridFont);
    SG_SatList->SetDefaultRowHeight(16);
    SG_SatList->setColumnWidth(1, 105);
    SG_SatList->OnGetEditMask = [this](int column, int row) { return SG_SatListGetEditMask(column, row); };
    SG_SatList->OnSelectCell = [this](int column, int row) { SG_SatListSelectCell(column, row); };
    createFillFromTableMenu();
    connect(SG_SatList, &QTableWidget::cellChanged, this, &TForm1::noteChangeDuringUpload);

    SG_TPList = placed(new TStringGrid(4, 5, this), QStringLiteral("SG_TPList"), 184, 64, 313, 161);
    SG_TPList->setFont(gridFont);
    SG_TPList->SetDefaultRowHeight(18);
    SG_TPList->setColumnWidth(1, 87);
    SG_TPList->setColumnWidth(2, 37);
    SG_TPList->setColumnWidth(3, 86);
    SG_TPList->OnGetEditMask = [this](int column, int row) { return SG_TPListGetEditMask(column, row); };
    SG_TPList->OnExit = [this] {
        const bool taken = guarded([this] { SG_TPListExit(); });
        noteChangeDuringUpload();  // a failed conversion may have stored some cells
        return taken;
    };

    createLnbPanel(1, 24, 232);
    createLnbPanel(2, 210, 232);
    createLnbPanel(3, 24, 416);
    createLnbPanel(4, 210, 416);

    // Two lines high, for the port in use and the one chosen for the next start.
    StatusLine = placed(new QLabel(this), QStringLiteral("StatusLine"), 24, 604, 473, 34);
    StatusLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusLine->setWordWrap(true);
    StatusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    QList<QWidget *> tabOrder{SG_SatList, SG_TPList, ComboBox1, Button6};
    for (int n = 1; n <= engine::kLnbCount; ++n) {
        const LnbPanel &panel = Lnb[static_cast<std::size_t>(n)];
        tabOrder << panel.box << panel.LLof << panel.Sw << panel.HLof << panel.Khz22 << panel.Mdu[0]
                 << panel.Mdu[1] << panel.Mdu[2] << panel.Mdu[3] << panel.Name;
    }
    for (qsizetype index = 1; index < tabOrder.size(); ++index)
        setTabOrder(tabOrder.at(index - 1), tabOrder.at(index));

    // As on Windows, Enter and the keypad's Enter press the push button that
    // has the keyboard focus, as Space does; Qt does so only in dialogs.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(true);
}

void TForm1::createLnbPanel(int n, int left, int top)
{
    LnbPanel &panel = Lnb[static_cast<std::size_t>(n)];
    const QString prefix = QStringLiteral("Lnb%1_").arg(n);
    panel.box = placed(new QGroupBox(QStringLiteral("LNB%1").arg(n), this), QStringLiteral("GroupBox%1").arg(n),
                       left, top, 177, 177);
    QGroupBox *box = panel.box;

    labelAt(box, QStringLiteral("Lnb Name"), 16, 20, QStringLiteral("LnbName%1").arg(n));
    panel.Name = placed(new QLineEdit(QStringLiteral("UNIVERSAL"), box), prefix + QStringLiteral("Name"), 88, 16, 73, 21);
    panel.Name->setValidator(new EncodableTextValidator(panel.Name));
    limitTyping(panel.Name, kLnbNameTypedMax);
    labelAt(box, QStringLiteral("Low LOF"), 16, 43);
    panel.LLof = placed(new QLineEdit(QStringLiteral("9750"), box), prefix + QStringLiteral("LLof"), 88, 40, 57, 21);
    labelAt(box, QStringLiteral("Switch FRQ"), 16, n == 3 ? 66 : 67);
    panel.Sw = placed(new QLineEdit(QStringLiteral("11700"), box), prefix + QStringLiteral("Sw"), 88, 64, 57, 21);
    labelAt(box, QStringLiteral("High LOF"), 16, 92);
    panel.HLof = placed(new QLineEdit(QStringLiteral("10600"), box), prefix + QStringLiteral("HLof"), 88, 88, 57, 21);
    labelAt(box, QStringLiteral("22 Khz"), 16, 116);
    panel.Khz22 = placed(new QComboBox(box), prefix + QStringLiteral("22Khz"), 88, 112, 73, 21);
    panel.Khz22->setEditable(true);
    panel.Khz22->setInsertPolicy(QComboBox::NoInsert);
    panel.Khz22->addItems({QStringLiteral("OFF"), QStringLiteral("ON"), QStringLiteral("AUTO")});
    panel.Khz22->setCurrentIndex(2);

    // Mdu1 is captioned "MDU5": the boxes follow the order presets are tested in.
    struct BoxPlace {
        int left, top, width;
    };
    constexpr std::array<BoxPlace, 4> places{{{88, 152, 65}, {16, 136, 65}, {88, 136, 73}, {16, 152, 65}}};
    for (int k = 1; k <= 4; ++k) {
        const BoxPlace &place = places[static_cast<std::size_t>(k - 1)];
        const QString label = QString::fromLatin1(engine::kMduPresets[static_cast<std::size_t>(k - 1)].label);
        auto *check = placed(new QCheckBox(label, box), prefix + QStringLiteral("Mdu%1").arg(k), place.left,
                             place.top, place.width, 17);
        panel.Mdu[static_cast<std::size_t>(k - 1)] = check;
        connect(check, &QCheckBox::toggled, this, [this, n, k] { LnbMduClick(n, k); });
    }

    for (QLineEdit *edit : {panel.Name, panel.LLof, panel.Sw, panel.HLof})
        edit->setFrame(true);
    if (n == 1) {
        // The universal LNB is shown but fixed. Its inputs are disabled and its
        // caption drawn disabled; disabling the box itself would grey its labels
        // too, which stay as in the other panels.
        for (QWidget *input : std::initializer_list<QWidget *>{panel.Name, panel.LLof, panel.Sw, panel.HLof,
                                                                panel.Khz22, panel.Mdu[0], panel.Mdu[1],
                                                                panel.Mdu[2], panel.Mdu[3]})
            input->setEnabled(false);
        QPalette captionPalette = box->palette();
        QPalette labelPalette = captionPalette;
        const QColor disabledText = captionPalette.color(QPalette::Disabled, QPalette::WindowText);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            captionPalette.setColor(group, QPalette::WindowText, disabledText);
            // Set explicitly, or the labels would inherit the caption's colour.
            labelPalette.setColor(group, QPalette::WindowText, labelPalette.color(group, QPalette::WindowText));
        }
        box->setPalette(captionPalette);
        for (QLabel *label : box->findChildren<QLabel *>())
            label->setPalette(labelPalette);
    }
}

// ---- Start-up, Send, blink, close ------------------------------------------

QString TForm1::devicePath(int comNumber) const
{
    return QString::fromStdString(portMap_[comNumber]);
}

void TForm1::FormCreate()
{
    // Grid set-up.
    SG_SatList->SetCells(0, 0, QStringLiteral("SAT NO"));
    SG_SatList->SetCells(1, 0, QStringLiteral("SATELLITE"));
    for (int s = 1; s <= engine::kSatelliteCount; ++s)
        SG_SatList->SetCells(0, s, QStringLiteral("SAT%1").arg(s));
    const std::array<QString, 4> tpHeaders{QStringLiteral("TP NO"), QStringLiteral("FREQUENCY"),
                                           QStringLiteral("POL"), QStringLiteral("SYMBOL RATE")};
    for (int column = 0; column < 4; ++column)
        SG_TPList->SetCells(column, 0, tpHeaders[static_cast<std::size_t>(column)]);
    for (int t = 1; t <= engine::kTransponderCount; ++t)
        SG_TPList->SetCells(0, t, QStringLiteral("TP%1").arg(t));
    SG_SatList->setColumnWidth(0, 50);
    SG_TPList->setColumnWidth(0, 50);

    loadedFile_ = std::make_unique<settings::ProfileFile>(settingsFile_);
    const settings::LoadedSettings loaded = settings::Load(*loadedFile_);
    portMap_ = loaded.portMap;
    model_ = loaded.config;

    // The component starts on COM8 until a port is chosen.
    CPD->SetPortName(devicePath(8));
    portInUse_ = 8;
    {
        const QSignalBlocker quiet(ComboBox1);
        const bool known = loaded.portIndex >= 0 && loaded.portIndex < settings::kPortCount;
        ComboBox1->setCurrentIndex(known ? loaded.portIndex : -1);
    }
    const int index = ComboBox1->currentIndex();
    if (index >= 0 && index < settings::kPortCount) {
        CPD->SetPortName(devicePath(index + 1));
        portInUse_ = index + 1;
    }
    portInUseDevice_ = CPD->PortName();

    for (int s = 1; s <= engine::kSatelliteCount; ++s)
        SG_SatList->SetCells(1, s, ui::fromBytes(model_.satNames[s]));

    fillLnbPanels();

    transfer_.setUploadState(engine::UploadTransfer::kIdle);
    SG_SatListSelectCell(1, 1);

    CPD->Connect();
    CPD->SetDTR(true);
    showPortState();

    Timer1->stop();
    Label17->hide();
    SG_SatList->setFocus();
}

void TForm1::ComboBox1Change()
{
    const int index = ComboBox1->currentIndex();
    if (index < 0 || index >= settings::kPortCount)
        return;
    // The component takes a new port only while closed, and nothing opens it
    // again during this run: the port in use stays so until the next start,
    // which opens the saved choice.
    CPD->SetPortName(devicePath(index + 1));
    showPortState();
}

void TForm1::Button6Click()
{
    Timer1->stop();
    Label17->hide();
    // Each Send says what it did, before its error box opens if it has one.
    try {
        CollectLnbSettings();
    } catch (const std::exception &failure) {
        const QString message = QString::fromUtf8(failure.what());
        showStatus(tr("%1; nothing was sent (%2)").arg(CPD->StateText(), message));
        showErrorBox(message);
        return;
    }
    copySatNamesFromGrid();
    changedDuringUpload_ = false;  // this Send takes every edit made so far
    transfer_.Start();  // says which slot went out, when the port is open
    if (!CPD->Connected())
        showStatus(tr("not open (%1); nothing was sent").arg(CPD->StateText()));
}

void TForm1::Timer1Timer()
{
    Label17->setVisible(!Label17->isVisible());
}

void TForm1::CPDReceiveData(QObject *, const void *DataPtr, int DataSize)
{
    transfer_.CPDReceiveData(static_cast<const std::uint8_t *>(DataPtr), DataSize);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

bool TForm1::FormClose()
{
    // Edits still open in the transponder grid are taken first, so that
    // closing never drops what was typed since the grid last lost the focus.
    if (!guarded([this] { SG_TPListExit(); }))
        return false;
    copySatNamesFromGrid();
    const int portIndex = ComboBox1->currentIndex();
    if (!guarded([&] { settings::Save(*loadedFile_, portIndex, model_, [this] { CollectLnbSettings(); }); }))
        return false;
    CPD->SetDTR(false);
    CPD->Disconnect();
    return true;
}

// ---- Grids ------------------------------------------------------------------

void TForm1::copySatNamesFromGrid()
{
    for (int s = 1; s <= engine::kSatelliteCount; ++s)
        model_.satNames[s] = ui::toBytes(SG_SatList->Cells(1, s));
}

void TForm1::noteChangeDuringUpload()
{
    // Without an open port no upload runs, whatever state the last Send left.
    const bool uploading = transfer_.UploadState() != engine::UploadTransfer::kIdle && CPD->Connected();
    if (!uploading && !changedDuringUpload_)
        return;
    // Names reach the model only at Send; until then the grid holds them.
    const engine::Configuration &sent = transfer_.sentConfiguration();
    bool changed = !(model_.tpTable == sent.tpTable);
    for (int s = 1; s <= engine::kSatelliteCount && !changed; ++s)
        changed = ui::toBytes(SG_SatList->Cells(1, s)) != sent.satNames[s];
    if (changed == changedDuringUpload_)
        return;
    changedDuringUpload_ = changed;
    showStatus(statusWhat_);
}

void TForm1::SG_SatListSelectCell(int, int row)
{
    CurrentSat = row;
    for (int t = 1; t <= engine::kTransponderCount; ++t) {
        const engine::Transponder &tp = model_.tpTable[CurrentSat][t];
        SG_TPList->SetCells(1, t, QString::number(tp.Frequency));
        SG_TPList->SetCells(2, t, ui::fromBytes(tp.Polarisation));
        SG_TPList->SetCells(3, t, QString::number(tp.SymbolRate));
    }
}

void TForm1::SG_TPListExit()
{
    for (int t = 1; t <= engine::kTransponderCount; ++t) {
        engine::Transponder &tp = model_.tpTable[CurrentSat][t];
        tp.Frequency = StrToInt(withoutTrailingSpaces(SG_TPList->Cells(1, t)));
        tp.Polarisation = ui::toBytes(SG_TPList->Cells(2, t));
        tp.SymbolRate = StrToInt(withoutTrailingSpaces(SG_TPList->Cells(3, t)));
    }
}

QString TForm1::SG_SatListGetEditMask(int, int) const
{
    return QStringLiteral("CCCCCCCCCCC");
}

QString TForm1::SG_TPListGetEditMask(int column, int) const
{
    return column == 2 ? QStringLiteral("C") : QStringLiteral("99999");
}

// ---- LNB panels -------------------------------------------------------------

void TForm1::showLnbValueFields(int n, bool visible)
{
    const LnbPanel &panel = Lnb[static_cast<std::size_t>(n)];
    for (QWidget *field : std::initializer_list<QWidget *>{panel.Name, panel.LLof, panel.Sw, panel.HLof, panel.Khz22})
        field->setVisible(visible);
}

void TForm1::fillLnbPanels()
{
    for (int n = 1; n <= engine::kLnbCount; ++n) {
        LnbPanel &panel = Lnb[static_cast<std::size_t>(n)];
        engine::LnbSetting &lnb = model_.lnbs[n];
        const std::optional<int> preset = engine::findMduPreset(lnb.LowLof, lnb.SwitchFreq, lnb.HighLof);
        if (preset) {
            panel.Mdu[static_cast<std::size_t>(*preset)]->setChecked(true);
            const std::string label(engine::kMduPresets[static_cast<std::size_t>(*preset)].label);
            fillField(panel.Name, ui::fromBytes(label));
            lnb.Name = label;
            continue;
        }
        for (QCheckBox *box : panel.Mdu)
            box->setChecked(false);
        setUncut(panel.Name, ui::fromBytes(lnb.Name));
        switch (engine::LnbWord::mode(lnb.LowLof)) {
        case engine::Tone22k::On: panel.Khz22->setCurrentIndex(1); break;
        case engine::Tone22k::Auto: panel.Khz22->setCurrentIndex(2); break;
        case engine::Tone22k::Off: panel.Khz22->setCurrentIndex(0); break;
        }
        fillField(panel.LLof, QString::number(engine::LnbWord::lof(lnb.LowLof)));
        fillField(panel.Sw, QString::number(lnb.SwitchFreq));
        fillField(panel.HLof, QString::number(lnb.HighLof));
        showLnbValueFields(n, true);
    }
}

void TForm1::LnbMduClick(int n, int k)
{
    LnbPanel &panel = Lnb[static_cast<std::size_t>(n)];
    if (!panel.Mdu[static_cast<std::size_t>(k - 1)]->isChecked()) {
        showLnbValueFields(n, true);
        return;
    }
    for (int other = 1; other <= 4; ++other) {
        if (other != k)
            panel.Mdu[static_cast<std::size_t>(other - 1)]->setChecked(false);
    }
    showLnbValueFields(n, false);
    const std::string label(engine::kMduPresets[static_cast<std::size_t>(k - 1)].label);
    fillField(panel.Name, ui::fromBytes(label));
    model_.lnbs[n].Name = label;
}

void TForm1::CollectLnbSettings()
{
    for (int n = 2; n <= engine::kLnbCount; ++n) {
        const LnbPanel &panel = Lnb[static_cast<std::size_t>(n)];
        engine::LnbSetting &lnb = model_.lnbs[n];
        const auto checked = std::find_if(panel.Mdu.begin(), panel.Mdu.end(),
                                          [](const QCheckBox *box) { return box->isChecked(); });
        if (checked != panel.Mdu.end()) {
            const engine::MduPreset &preset =
                engine::kMduPresets[static_cast<std::size_t>(checked - panel.Mdu.begin())];
            lnb.LowLof = preset.lowLof;
            lnb.SwitchFreq = preset.switchFreq;
            lnb.HighLof = preset.highLof;
            continue;
        }
        // Each number is stored as soon as it converts: a failure leaves the
        // ones before it changed and the rest as they were.
        lnb.LowLof = StrToInt(panel.LLof->text());
        lnb.SwitchFreq = StrToInt(panel.Sw->text());
        lnb.HighLof = StrToInt(panel.HLof->text());
        switch (panel.Khz22->currentIndex()) {
        case 0: lnb.LowLof &= engine::LnbWord::kLofMask; break;
        case 1: lnb.LowLof |= engine::LnbWord::kToneOnBit; break;
        default: lnb.LowLof |= engine::LnbWord::kToneAutoBit; break;
        }
    }
    for (int n = 2; n <= engine::kLnbCount; ++n)
        model_.lnbs[n].Name = ui::toBytes(Lnb[static_cast<std::size_t>(n)].Name->text());
}

// ---- Failures and status ------------------------------------------------------

template <typename Handler>
bool TForm1::guarded(Handler handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &failure) {
        showErrorBox(QString::fromUtf8(failure.what()));
    }
    return false;
}

QString TForm1::programTitle()
{
    QString fileName;
    try {
        fileName = QString::fromStdString(settings::displayPath(settings::executablePath().filename()));
    } catch (const settings::Error &) {
        // Where the system cannot tell, the name the program was started by.
        fileName = QFileInfo(QCoreApplication::arguments().value(0)).fileName();
    }
    const QString name = fileName.section(u'.', 0, 0);
    return name.left(1).toUpper() + name.mid(1).toLower();
}

QString TForm1::errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void TForm1::showErrorBox(const QString &message)
{
    // A modal box runs its own event loop, so the serial poll and the blink
    // keep running while it is open.
    QMessageBox box(QMessageBox::Critical, programTitle(), errorBoxText(message), QMessageBox::Ok, this);
    box.exec();
}

QString TForm1::portLabel() const
{
    return QStringLiteral("COM%1 (%2)").arg(portInUse_).arg(portInUseDevice_);
}

QString TForm1::nextStartNote() const
{
    const int index = ComboBox1->currentIndex();
    if (index < 0 || index >= settings::kPortCount || index + 1 == portInUse_)
        return {};
    return tr("; %1 (%2) is used from the next start").arg(ComboBox1->itemText(index), devicePath(index + 1));
}

void TForm1::showStatus(const QString &what)
{
    statusWhat_ = what;
    QString text = tr("%1: %2").arg(portLabel(), what);
    if (changedDuringUpload_)
        text += tr("; changed during the upload: press Send to load it");
    text += nextStartNote();
    StatusLine->setText(text);
    StatusLine->setToolTip(text);
}

void TForm1::showPortState()
{
    showStatus(CPD->StateText());
}
