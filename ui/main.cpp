#include "ui/main.h"
#include "ui/programicon.h"

#include "scantables/scantable.h"
#include "serial/commportdriver.h"
#include "session/portlog.h"
#include "ui/aboutbox.h"
#include "ui/codepage.h"
#include "ui/configurationfiles.h"
#include "ui/errorbox.h"
#include "ui/failedsave.h"
#include "ui/fielderror.h"
#include "ui/fields.h"
#include "ui/fillfromtable.h"
#include "ui/language.h"
#include "ui/lnbpanel.h"
#include "ui/menubar.h"
#include "ui/meterlimits.h"
#include "ui/portmenu.h"
#include "ui/recentfiles.h"
#include "ui/stallnotice.h"
#include "ui/statusline.h"
#include "ui/stringgrid.h"
#include "ui/transferlogwindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

constexpr int kProgressMax = 61;

const QString kCaption = QStringLiteral("VELMORA DOWNLOADER Ver.2.1 (08/07/2013)");
// The client area's size and the window's place on a screen that holds it.
constexpr QSize kClientSize(507, 668);
constexpr QPoint kPlace(498, 177);
// The title bar and borders the window manager adds, until it says what
// they are: about what most draw at 100 %.
constexpr QMargins kUsualFrame(8, 31, 8, 8);

// The local files a drag carries, in its order.
std::vector<std::filesystem::path> localFiles(const QMimeData *data)
{
    std::vector<std::filesystem::path> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files.push_back(ui::ConfigurationFiles::pathOf(url.toLocalFile()));
    }
    return files;
}

}  // namespace

TForm1::TForm1(const std::filesystem::path &settingsFile, TCommPortDriver *cpd, QWidget *parent,
               ports::PortInUse::PortLister presentPorts)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      settingsFile_(settingsFile), CPD(cpd), transfer_(model_, *cpd),
      portInUse_(*cpd, portBindings_, std::move(presentPorts))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kCaption);
    // The palette's window colour is the system's button-face colour.
    setBackgroundRole(QPalette::Window);
    setAcceptDrops(true);

    // The client area of a 523 x 706 window with the usual frame, below the
    // menu bar; the menu bar keeps the system's menu font.
    client_ = new QWidget;
    client_->setObjectName(QStringLiteral("ClientArea"));
    client_->setFixedSize(kClientSize);
    client_->setFont(ui::fontOf(QStringLiteral("Verdana"), QFont::SansSerif, 11));
    client_->setBackgroundRole(QPalette::Window);
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("ClientScrollArea"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setBackgroundRole(QPalette::Window);
    scrollArea_->setWidget(client_);
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("MenuBar"));
    // The window is never larger than the client area and the menu bar as
    // the layout places it, whose height there can differ from its size hint.
    scrollArea_->setMaximumSize(kClientSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setMenuBar(menuBar_);
    column->addWidget(scrollArea_);
    column->setSizeConstraint(QLayout::SetMinAndMaxSize);

    createControls();
    createMenus();
    fitToScreen(kUsualFrame);

    transfer_.onProgress = [this](int slot) {
        PB_Upload->setValue(std::min(slot, kProgressMax));
        if (CPD->Connected())
            showStatus([slot] { return tr("sending slot %1 of 63").arg(slot); });
    };
    transfer_.onComplete = [this] {
        Timer1->start();
        uploadCompleted_ = true;
        changedSinceUpload_ = !changedDuringUpload_ && !showsSentConfiguration();
        showStatus([] { return tr("download complete"); });
    };
    CPD->OnReceiveData = [this](std::span<const std::uint8_t> bytes) { transfer_.CPDReceiveData(bytes); };
    transfer_.addObserver(stallWatch_);
    transfer_.addObserver(transferLog_);
    // The port's record comes before the summary of the upload it ends.
    connect(CPD, &TCommPortDriver::stateChanged, this, &TForm1::logPortState);
    connect(CPD, &TCommPortDriver::stateChanged, this, &TForm1::endUploadWithItsLine);
    connect(CPD, &TCommPortDriver::stateChanged, this, &TForm1::showPortState);

    FormCreate();
}

TForm1::TForm1(const QString &settingsFile, TCommPortDriver *cpd, QWidget *parent,
               ports::PortInUse::PortLister presentPorts)
    : TForm1(std::filesystem::path(QDir::toNativeSeparators(settingsFile).toStdU16String()), cpd, parent,
             std::move(presentPorts))
{
}

TForm1::~TForm1()
{
    // The component outlives the window, and with it the transfer.
    CPD->OnReceiveData = nullptr;
    transfer_.removeObserver(stallWatch_);
    transfer_.removeObserver(transferLog_);
    delete transferLogWindow_;
}

void TForm1::createControls()
{
    ComboBox1 = ui::placed(new QComboBox(client_), QStringLiteral("ComboBox1"), 24, 8, 81, 21);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    for (int number = 1; number <= settings::kPortCount; ++number)
        ComboBox1->addItem(QStringLiteral("COM%1").arg(number));
    ComboBox1->setCurrentIndex(0);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TForm1::ComboBox1Change);

    Button6 = ui::placed(new QPushButton(client_), QStringLiteral("Button6"), 120, 8, 75, 25);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);

    Label17 = ui::placed(new QLabel(client_), QStringLiteral("Label17"), 216, 12, 152, 16);
    Label17->setFont(ui::fontOf(QStringLiteral("Verdana"), QFont::SansSerif, 13, true));
    QPalette green = Label17->palette();
    green.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
    Label17->setPalette(green);

    PB_Upload = ui::placed(new QProgressBar(client_), QStringLiteral("PB_Upload"), 24, 40, 361, 17);
    PB_Upload->setRange(0, kProgressMax);
    PB_Upload->setValue(0);
    PB_Upload->setTextVisible(false);

    const QFont gridFont = ui::fontOf(QStringLiteral("Courier New"), QFont::TypeWriter, 11);
    SG_SatList = ui::placed(new TStringGrid(2, 9, client_), QStringLiteral("SG_SatList"), 24, 64, 153, 161);
    SG_SatList->setFont(gridFont);
    SG_SatList->SetDefaultRowHeight(16);
    SG_SatList->setColumnWidth(1, 105);
    SG_SatList->OnGetEditMask = [this](int column, int row) { return SG_SatListGetEditMask(column, row); };
    SG_SatList->OnSelectCell = [this](int column, int row) { SG_SatListSelectCell(column, row); };
    // The transponder grid is a window onto the table: shown again from it.
    auto filled = [this](int row) {
        if (row == CurrentSat)
            SG_SatListSelectCell(1, row);
        noteChangeDuringUpload();
        noteEdit();
    };
    fillFromTable_ = new ui::FillFromTableMenu(SG_SatList, model_.tpTable,
                                               scantables::tableFolders(settingsFile_.parent_path()), filled, this);
    connect(SG_SatList, &QTableWidget::cellChanged, this, &TForm1::noteChangeDuringUpload);
    connect(SG_SatList, &QTableWidget::cellChanged, this, &TForm1::noteEdit);

    SG_TPList = ui::placed(new TStringGrid(4, 5, client_), QStringLiteral("SG_TPList"), 184, 64, 313, 161);
    SG_TPList->setFont(gridFont);
    SG_TPList->SetDefaultRowHeight(18);
    SG_TPList->setColumnWidth(1, 87);
    SG_TPList->setColumnWidth(2, 37);
    SG_TPList->setColumnWidth(3, 86);
    SG_TPList->OnGetEditMask = [this](int column, int row) { return SG_TPListGetEditMask(column, row); };
    SG_TPList->OnExit = [this](QWidget *to) {
        bool taken = true;
        try {
            SG_TPListExit();
        } catch (const ui::FieldError &failure) {
            taken = false;
            // The click on Send that would have left the grid is dropped
            // with the failure: a Send that sends nothing.
            if (to == Button6) {
                refuseSend(failure);
            } else {
                ui::showErrorBox(this, QString::fromUtf8(failure.what()));
                failure.focus();
            }
        }
        noteChangeDuringUpload();  // a failed conversion may have stored some cells
        return taken;
    };
    connect(SG_TPList, &QTableWidget::cellChanged, this, &TForm1::noteChangeDuringUpload);
    connect(SG_TPList, &QTableWidget::cellChanged, this, &TForm1::noteEdit);

    const std::array<QPoint, engine::kLnbCount> lnbPlaces{{{24, 232}, {210, 232}, {24, 416}, {210, 416}}};
    for (int n = 1; n <= engine::kLnbCount; ++n) {
        auto *panel = new ui::LnbPanel(n, client_);
        panel->move(lnbPlaces[static_cast<std::size_t>(n - 1)]);
        // A preset names its LNB in the model at once, the fixed LNB 1 included.
        panel->onPresetChosen = [this, n](const std::string &label) { model_.lnbs[n].Name = label; };
        connect(panel, &ui::LnbPanel::changed, this, &TForm1::noteChangeDuringUpload);
        connect(panel, &ui::LnbPanel::changed, this, &TForm1::noteEdit);
        Lnb[static_cast<std::size_t>(n)] = panel;
    }

    StatusLine = new ui::StatusLine(client_);
    portMenu_ = new ui::PortMenu(ComboBox1, portInUse_, this);
    connect(portMenu_, &ui::PortMenu::reported, this, &TForm1::showPortReport);

    // The stall notice counts on each second while an upload waits.
    stallTimer_ = new QTimer(this);
    stallTimer_->setInterval(250);
    connect(stallTimer_, &QTimer::timeout, this, &TForm1::showStall);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    QList<QWidget *> tabOrder{SG_SatList, SG_TPList, ComboBox1, Button6};
    for (int n = 1; n <= engine::kLnbCount; ++n)
        tabOrder << Lnb[static_cast<std::size_t>(n)]->tabChain();
    for (qsizetype index = 1; index < tabOrder.size(); ++index)
        setTabOrder(tabOrder.at(index - 1), tabOrder.at(index));

    // As on Windows, Enter and the keypad's Enter press the push button that
    // has the keyboard focus, as Space does; Qt does so only in dialogs.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(true);
    // A file dropped on a field opens as on the rest of the window, not as text.
    for (QLineEdit *field : client_->findChildren<QLineEdit *>())
        field->setAcceptDrops(false);
}

void TForm1::createMenus()
{
    menus_ = ui::buildMenus(menuBar_, this, *portMenu_);
    const ui::MainMenus &menus = menus_;
    language_ = new ui::Language(this);
    language_->fillMenu(menus.language);
    connect(language_, &ui::Language::chosen, this, [this](ui::Language::Choice choice) {
        languageChosen_ = ui::Language::key(choice);
        retranslateIfChanged();  // at once, not at the LanguageChange that follows
    });
    ui::ConfigurationFiles::Window window;
    window.takeEdits = [this] { takeEdits(); };
    window.configuration = [this]() -> const engine::Configuration & { return model_; };
    window.show = [this](const engine::Configuration &config) { showConfiguration(config); };
    window.saveConfigDat = [this] { return ui::guarded(this, [this] { saveConfigDat(); }); };
    window.markSaved = [this] { savedTexts_ = shownTexts(); };
    window.report = [this](const ui::Words &what) { showStatus(what); };
    files_ = new ui::ConfigurationFiles(this, settingsFile_, std::move(window));
    connect(files_, &ui::ConfigurationFiles::fileInUseChanged, this, &TForm1::showCaption);
    // The transfer log names the file each upload sends, and saves beside it.
    const auto tellTransferLog = [this] {
        const documents::FileInUse &inUse = files_->fileInUse();
        transferLog_.setFileInUse(inUse.isConfigDat() ? settingsFile_ : inUse.path());
    };
    tellTransferLog();
    connect(files_, &ui::ConfigurationFiles::fileInUseChanged, this, tellTransferLog);
    connect(menus.open, &QAction::triggered, files_, &ui::ConfigurationFiles::open);
    connect(menus.save, &QAction::triggered, files_, &ui::ConfigurationFiles::save);
    connect(menus.saveAs, &QAction::triggered, files_, &ui::ConfigurationFiles::saveAs);
    connect(menus.resetToDefaults, &QAction::triggered, files_, &ui::ConfigurationFiles::resetToDefaults);
    connect(menus.exit, &QAction::triggered, this, &QWidget::close);
    connect(menus.transferLog, &QAction::triggered, this, &TForm1::showTransferLog);
    connect(menus.about, &QAction::triggered, this, [this] {
        ui::showAbout(this, {settingsFile_, files_->fileInUse().path(), ui::licenceLocation(settingsFile_.parent_path())});
    });

    recentFiles_ = new ui::RecentFiles(menus.file, menus.recentFilesEnd, this);
    connect(recentFiles_, &ui::RecentFiles::chosen, files_, &ui::ConfigurationFiles::openFile);
    files_->onFileUsed = [this](const std::filesystem::path &file) { recentFiles_->add(file); };
    files_->onFileGone = [this](std::filesystem::path file) {
        // Only a file that was on the list is said to leave it.
        const std::vector<std::filesystem::path> &listed = recentFiles_->files();
        const bool wasListed = std::ranges::any_of(
            listed, [&](const std::filesystem::path &entry) { return ui::RecentFiles::samePath(entry, file); });
        recentFiles_->remove(file);
        showStatus([wasListed, shown = ui::ConfigurationFiles::displayPath(file)] {
            return wasListed ? tr("%1 is no longer there; it was taken off the recent files").arg(shown)
                             : tr("%1 does not exist").arg(shown);
        });
    };
}

void TForm1::retranslateUi()
{
    translatedTo_ = language_->inEffect();
    Button6->setText(tr("Send"));
    Label17->setText(tr("Download Successful"));
    // The nearest match for Verdana may be wider; the caption is never cut.
    ui::widenToText(Label17, 152);
    SG_SatList->SetFixedTexts({tr("SAT NO"), tr("SATELLITE")}, tr("SAT"));
    SG_TPList->SetFixedTexts({tr("TP NO"), tr("FREQUENCY"), tr("POL"), tr("SYMBOL RATE")}, tr("TP"));
    for (int n = 1; n <= engine::kLnbCount; ++n)
        Lnb[static_cast<std::size_t>(n)]->retranslate();
    ui::retranslateMenus(menus_);
    language_->retranslateMenu();
    portMenu_->retranslate();
    fillFromTable_->retranslate();
    StatusLine->retranslate();
}

void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateIfChanged();
    QWidget::changeEvent(event);
}

void TForm1::retranslateIfChanged()
{
    // A LanguageChange is posted after the translators are installed, when
    // the window may already speak their language.
    if (language_ && language_->inEffect() != translatedTo_)
        retranslateUi();
}

void TForm1::fitToScreen(const QMargins &frame)
{
    // The layout sets the window's largest size: no larger than it needs.
    layout()->activate();
    const QSize natural = maximumSize();
    const QRect available = screen()->availableGeometry();
    // Too small a screen: the window takes what there is, and its controls scroll.
    const QSize size = natural.boundedTo(available.size().shrunkBy(frame));
    resize(size);
    const QSize outer = size.grownBy(frame);
    QPoint place = kPlace;
    place.setX(std::max(available.left(), std::min(place.x(), available.right() + 1 - outer.width())));
    place.setY(std::max(available.top(), std::min(place.y(), available.bottom() + 1 - outer.height())));
    move(place);
}

void TForm1::openFile(std::filesystem::path file)
{
    files_->openFile(std::move(file));
}

void TForm1::openAtStart(std::optional<std::filesystem::path> named)
{
    files_->openAtStart(named, lastInUse_);
}

void TForm1::setTransponderTableFolders(std::vector<std::filesystem::path> folders)
{
    fillFromTable_->setFolders(std::move(folders));
}

// ---- Start-up, Send, blink, close ------------------------------------------

void TForm1::FormCreate()
{
    loadedFile_ = std::make_unique<settings::ProfileFile>(settingsFile_);
    const settings::LoadedSettings loaded = settings::Load(*loadedFile_);
    // Everything the window says from here on is in the chosen language.
    language_->apply(ui::Language::fromKey(loaded.language));

    // Grid set-up, with the texts of the whole window.
    retranslateUi();
    SG_SatList->setColumnWidth(0, 50);
    SG_TPList->setColumnWidth(0, 50);

    portBindings_ = ports::PortBindings(loaded.portMap);
    model_ = loaded.config;
    recentFiles_->setFiles(loaded.recentFiles);
    lastInUse_ = loaded.fileInUse;

    const bool known = loaded.portIndex >= 0 && loaded.portIndex < settings::kPortCount;
    {
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->setCurrentIndex(known ? loaded.portIndex : -1);
    }
    // The component opens COM8 while no entry is chosen.
    portInUse_.choose(known ? loaded.portIndex + 1 : 8);

    for (int s = 1; s <= engine::kSatelliteCount; ++s)
        SG_SatList->SetCells(1, s, ui::fromBytes(model_.satNames[s]));

    for (int n = 1; n <= engine::kLnbCount; ++n)
        Lnb[static_cast<std::size_t>(n)]->showLnb(model_.lnbs[n]);

    transfer_.setUploadState(engine::UploadTransfer::kIdle);
    SG_SatListSelectCell(1, 1);

    // Said once, by the start that found it: the window shows the file as
    // someone else left it, not as the cut-short save would have.
    if (loaded.rollbackDropped)
        startNote_ = tr("config.dat was changed after a save of it was cut short, so that save was not undone");
    // The port opens at the event loop's first turn, once the window has
    // been asked onto the screen: opening a serial device can take longer
    // than showing the window. A Send pressed before then opens it first.
    portInUse_.openLater();
    connect(Button6, &QPushButton::pressed, this, [this] { portInUse_.openIfDue(); });
    QTimer::singleShot(0, this, [this] {
        if (!portInUse_.openIfDue())
            return;  // opened by then, or closed with the window
        showPortState();
        if (!startNote_.isEmpty())
            showStatus(tr("%1; %2").arg(StatusLine->what(), startNote_));
    });

    Timer1->stop();
    Label17->hide();
    SG_SatList->setFocus();
    savedTexts_ = shownTexts();
}

void TForm1::ComboBox1Change()
{
    const int index = ComboBox1->currentIndex();
    if (index < 0 || index >= settings::kPortCount)
        return;
    // The component takes a new port only while closed, and nothing opens it
    // again during this run: the port in use stays so until the next start,
    // which opens the saved choice.
    CPD->SetPortName(portBindings_.device(index + 1));
    showPortState();
}

void TForm1::Button6Click()
{
    Timer1->stop();
    Label17->hide();
    // From this Send on, the line no longer reports the upload before it.
    uploadCompleted_ = false;
    changedSinceUpload_ = false;
    // Each Send says what it did, before its error box opens if it has one.
    try {
        CollectLnbSettings();
        for (int n = 2; n <= engine::kLnbCount; ++n)
            Lnb[static_cast<std::size_t>(n)]->refuseWhatTheMeterCannotHold();
    } catch (const ui::FieldError &failure) {
        refuseSend(failure);
        return;
    }
    // A value the frame would carry changed is refused, not sent as another number.
    if (const auto found = engine::firstValueOutOfRange(model_.tpTable)) {
        const QString message = ui::valueOutOfRangeText(*found);
        showStatus([this, found = *found] {
            return tr("%1; nothing was sent: %2").arg(CPD->StateText(), ui::valueOutOfRangeText(found));
        });
        ui::showErrorBox(this, message);
        return;
    }
    copySatNamesFromGrid();
    changedDuringUpload_ = false;  // this Send takes every edit made so far
    transfer_.Start();             // says which slot went out, when the port is open
    stallTimer_->start();
    if (!CPD->Connected())
        showStatus([this] {
            return tr("not open (%1); nothing was sent; %2").arg(CPD->StateText(), portInUse_.presentPortsHint());
        });
}

void TForm1::refuseSend(const ui::FieldError &failure)
{
    Timer1->stop();
    Label17->hide();
    uploadCompleted_ = false;
    changedSinceUpload_ = false;
    showStatus([this, located = failure.locatedWords()] {
        return tr("%1; nothing was sent: %2").arg(CPD->StateText(), located.said());
    });
    ui::showErrorBox(this, QString::fromUtf8(failure.what()));
    failure.focus();
}

void TForm1::Timer1Timer()
{
    Label17->setVisible(!Label17->isVisible());
}

void TForm1::endUploadWithItsLine()
{
    if (transfer_.UploadState() == engine::UploadTransfer::kIdle)
        return;
    transfer_.Abandon();
    PB_Upload->setValue(0);
    changedDuringUpload_ = false;
}

void TForm1::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (painted_)
        return;
    painted_ = true;
    // Once this first frame is on screen.
    QTimer::singleShot(0, this, &TForm1::afterFirstPaint);
}

void TForm1::afterFirstPaint()
{
    drawn_ = true;
    // The title bar's icon is drawn by the system, not by the window, and its
    // rendered sizes take a while to read and hand over; the window's boxes
    // and dialogs take it from here.
    setWindowIcon(ui::programIcon());
    // Now that the window manager has framed the window, a window that does
    // not fit the screen with its real frame is fitted again.
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    if (!frame.isNull() && !screen()->availableGeometry().contains(frameGeometry()))
        fitToScreen(frame);
    // The line names the ports present now, unless it has said something
    // else since it told what became of the port (and what the load found).
    const QString started = startNote_.isEmpty() ? CPD->StateText() : tr("%1; %2").arg(CPD->StateText(), startNote_);
    if (StatusLine->what() == started) {
        showPortState();
        if (!startNote_.isEmpty())
            showStatus(tr("%1; %2").arg(StatusLine->what(), startNote_));
    }
    startNote_.clear();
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
    // Unsaved changes to a file other than config.dat are asked about, and
    // saved when so answered, first; config.dat's part is left for here.
    const documents::Steps steps = files_->beforeClose();
    const auto has = [&steps](documents::Step step) { return std::ranges::find(steps, step) != steps.end(); };
    if (has(documents::Step::KeepWindow))
        return false;
    // A save that fails, or a field that does not convert, asks whether to
    // try again, to end without saving or to stay.
    for (bool saving = has(documents::Step::SaveConfigDat) || has(documents::Step::SaveComputerSettings); saving;) {
        try {
            if (has(documents::Step::SaveConfigDat)) {
                // Edits still open in the transponder grid are taken first,
                // so that closing never drops what was typed since the grid
                // last lost the focus.
                SG_TPListExit();
                copySatNamesFromGrid();
                // The LNB panels are collected before anything is written.
                // One that does not convert leaves the file's LNB sections as
                // they are, and is asked about once the keys before them are
                // written.
                std::exception_ptr lnbFailure;
                try {
                    CollectLnbSettings();
                } catch (const std::exception &) {
                    lnbFailure = std::current_exception();
                }
                saveConfigDat(lnbFailure ? settings::LnbSections::Kept : settings::LnbSections::Written);
                if (lnbFailure)
                    std::rethrow_exception(lnbFailure);
            } else {
                // config.dat's configuration is not the one shown, and stays
                // as it is: only this computer's keys, and the file in use
                // for the next start to open again.
                settings::SaveComputerSettings(*loadedFile_, ComboBox1->currentIndex(), files_->fileInUse().path(),
                                               portBindings_.edits(), recentFiles_->files(), languageChosen_);
            }
            saving = false;
        } catch (const std::exception &failure) {
            switch (ui::askAfterFailedSave(this, QString::fromUtf8(failure.what()))) {
            case ui::FailedSaveAnswer::Retry:
                break;
            case ui::FailedSaveAnswer::CloseWithoutSaving:
                saving = false;
                break;
            case ui::FailedSaveAnswer::Cancel:
                return false;
            }
        }
    }
    CPD->SetDTR(false);
    CPD->Disconnect();
    return true;
}

// ---- Configuration files --------------------------------------------------------

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const std::vector<std::filesystem::path> files = localFiles(event->mimeData());
    if (files.empty())
        return;
    event->acceptProposedAction();
    // The drag's source waits for the drop to end; the file opens after it.
    QTimer::singleShot(0, this, [this, files] { files_->drop(files); });
}

QStringList TForm1::shownTexts() const
{
    QStringList texts;
    for (int s = 1; s <= engine::kSatelliteCount; ++s)
        texts << SG_SatList->Cells(1, s);
    // The transponder grid shows the current satellite's, which the model
    // takes only when the grid is left.
    for (int s = 1; s <= engine::kSatelliteCount; ++s) {
        for (int t = 1; t <= engine::kTransponderCount; ++t) {
            if (s == CurrentSat) {
                texts << SG_TPList->Cells(1, t) << SG_TPList->Cells(2, t) << SG_TPList->Cells(3, t);
                continue;
            }
            const engine::Transponder &tp = model_.tpTable[s][t];
            texts << QString::number(tp.Frequency) << ui::fromBytes(tp.Polarisation)
                  << QString::number(tp.SymbolRate);
        }
    }
    for (int n = 2; n <= engine::kLnbCount; ++n)
        texts << Lnb[static_cast<std::size_t>(n)]->shownTexts();
    return texts;
}

void TForm1::noteEdit()
{
    // Before the load has filled the window there is nothing to compare.
    if (files_ && !savedTexts_.isEmpty())
        files_->setModified(shownTexts() != savedTexts_);
}

void TForm1::takeEdits()
{
    SG_TPListExit();
    copySatNamesFromGrid();
    CollectLnbSettings();
}

void TForm1::showConfiguration(const engine::Configuration &config)
{
    // What an editor holds is replaced with the rest.
    SG_SatList->closeEditor();
    SG_TPList->closeEditor();
    model_ = config;
    for (int s = 1; s <= engine::kSatelliteCount; ++s)
        SG_SatList->SetCells(1, s, ui::fromBytes(model_.satNames[s]));
    for (int n = 1; n <= engine::kLnbCount; ++n)
        Lnb[static_cast<std::size_t>(n)]->showLnb(model_.lnbs[n]);
    SG_SatListSelectCell(1, CurrentSat);
    noteChangeDuringUpload();
    noteEdit();
}

void TForm1::saveConfigDat(settings::LnbSections lnbs)
{
    settings::Save(*loadedFile_, ComboBox1->currentIndex(), model_, lnbs, portBindings_.edits(), recentFiles_->files(),
                   languageChosen_);
}

void TForm1::showCaption()
{
    const documents::FileInUse &inUse = files_->fileInUse();
    if (inUse.isConfigDat()) {
        setWindowTitle(kCaption);
        setWindowModified(false);
        return;
    }
    // "[*]" in a name would read as the marker's place.
    QString name = ui::ConfigurationFiles::displayPath(inUse.name());
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(QStringLiteral("%1[*] - %2").arg(name, kCaption));
    setWindowModified(inUse.isModified());
}

// ---- Transfer log and stall notice ------------------------------------------------

void TForm1::showTransferLog()
{
    if (!transferLogWindow_) {
        transferLogWindow_ = new ui::TransferLogWindow(transferLog_, this);
        transferLogWindow_->setObjectName(QStringLiteral("TransferLogWindow"));
    }
    transferLogWindow_->show();
    transferLogWindow_->raise();
    transferLogWindow_->activateWindow();
}

void TForm1::logPortState(TCommPortDriver::PortState state, const QString &)
{
    transferLog_.setPortInUse(
        QStringLiteral("COM%1 (%2)").arg(portInUse_.entry()).arg(portInUse_.device()).toStdString());
    session::recordPortState(transferLog_, *CPD, state, portOpenedBefore_);
}

void TForm1::showStall()
{
    if (transfer_.UploadState() == engine::UploadTransfer::kIdle || !CPD->Connected()) {
        stallTimer_->stop();
        return;
    }
    if (const std::optional<engine::Stall> stall = stallWatch_.stall())
        showStatus([stall = *stall] { return ui::stallText(stall); });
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
    if (!uploading && !changedDuringUpload_ && !uploadCompleted_)
        return;
    const bool changed = !showsSentConfiguration();
    bool during = false;
    bool since = false;
    // Once what changed during the upload is undone, a new edit is one made since it.
    if (uploading || changedDuringUpload_)
        during = changed;
    else
        since = changed;
    if (during == changedDuringUpload_ && since == changedSinceUpload_)
        return;
    changedDuringUpload_ = during;
    changedSinceUpload_ = since;
    showStatus(StatusLine->words());
}

bool TForm1::showsSentConfiguration() const
{
    // Names reach the model only at Send; until then the grid holds them.
    const engine::Configuration &sent = transfer_.sentConfiguration();
    for (int s = 1; s <= engine::kSatelliteCount; ++s) {
        if (ui::toBytes(SG_SatList->Cells(1, s)) != sent.satNames[s])
            return false;
    }
    // The transponder grid shows the current satellite's as typed, before
    // the model takes them.
    const auto shownNumber = [this](int column, int row) -> std::optional<std::int32_t> {
        try {
            return ui::toInteger(ui::withoutTrailingSpaces(SG_TPList->Cells(column, row)));
        } catch (const std::exception &) {
            return std::nullopt;
        }
    };
    for (int s = 1; s <= engine::kSatelliteCount; ++s) {
        for (int t = 1; t <= engine::kTransponderCount; ++t) {
            const engine::Transponder &was = sent.tpTable[s][t];
            if (s != CurrentSat) {
                if (!(model_.tpTable[s][t] == was))
                    return false;
                continue;
            }
            if (shownNumber(1, t) != was.Frequency || ui::toBytes(SG_TPList->Cells(2, t)) != was.Polarisation ||
                shownNumber(3, t) != was.SymbolRate)
                return false;
        }
    }
    for (int n = 2; n <= engine::kLnbCount; ++n) {
        if (Lnb[static_cast<std::size_t>(n)]->shownLnb() != sent.lnbs[n])
            return false;
    }
    return true;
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
    using Field = ui::FieldPlace::Field;
    for (int t = 1; t <= engine::kTransponderCount; ++t) {
        engine::Transponder &tp = model_.tpTable[CurrentSat][t];
        tp.Frequency = ui::toInteger(ui::withoutTrailingSpaces(SG_TPList->Cells(1, t)),
                                     ui::FieldPlace::cell(SG_TPList, 1, t, CurrentSat, t, Field::Frequency));
        tp.Polarisation = ui::toBytes(SG_TPList->Cells(2, t));
        tp.SymbolRate = ui::toInteger(ui::withoutTrailingSpaces(SG_TPList->Cells(3, t)),
                                      ui::FieldPlace::cell(SG_TPList, 3, t, CurrentSat, t, Field::SymbolRate));
    }
}

QString TForm1::SG_SatListGetEditMask(int, int) const
{
    return QStringLiteral("CCCCCCCCCCC");
}

QString TForm1::SG_TPListGetEditMask(int column, int) const
{
    // Only "H" is horizontal, so an "h" typed is taken as the "H" it was meant as.
    return column == 2 ? QStringLiteral("[HV]") : QStringLiteral("99999");
}

void TForm1::CollectLnbSettings()
{
    for (int n = 2; n <= engine::kLnbCount; ++n)
        Lnb[static_cast<std::size_t>(n)]->collectNumbers(model_.lnbs[n]);
    for (int n = 2; n <= engine::kLnbCount; ++n)
        model_.lnbs[n].Name = Lnb[static_cast<std::size_t>(n)]->name();
}

// ---- Status -------------------------------------------------------------------

void TForm1::showStatus(const ui::Words &what)
{
    const ui::StatusLine::Unsent unsent = changedDuringUpload_ ? ui::StatusLine::Unsent::ChangedDuringUpload
                                          : changedSinceUpload_  ? ui::StatusLine::Unsent::ChangedSince
                                                                 : ui::StatusLine::Unsent::Nothing;
    StatusLine->report(what, unsent, portInUse_.nextStart(ComboBox1->currentIndex() + 1));
}

void TForm1::showPortState()
{
    // Said again as the port is then: its state does not change unsaid.
    if (drawn_)
        showPortReport([this] { return portInUse_.stateText(); });
    else
        showPortReport([this] { return CPD->StateText(); });
}

void TForm1::showPortReport(const ui::Words &what)
{
    StatusLine->setPortInUse(portInUse_.entry(), portInUse_.device());
    showStatus(what);
}
