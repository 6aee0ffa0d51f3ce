#include "ui/main.h"
#include "ui/programicon.h"

#include "scantables/scantable.h"
#include "serial/commportdriver.h"
#include "session/checks.h"
#include "session/configlocation.h"
#include "session/statustext.h"
#include "ui/aboutbox.h"
#include "ui/codepage.h"
#include "ui/configurationfiles.h"
#include "ui/errorbox.h"
#include "ui/failedsave.h"
#include "ui/fielderror.h"
#include "ui/fields.h"
#include "ui/fillfromtable.h"
#include "ui/language.h"
#include "ui/listfiles.h"
#include "ui/lnbpanel.h"
#include "ui/menubar.h"
#include "ui/portmenu.h"
#include "ui/recentfiles.h"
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
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

constexpr int kProgressMax = ui::MainControls::kProgressMax;

const QString kCaption = QStringLiteral("VELMORA DOWNLOADER Ver.2.1 (08/07/2013)");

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
      settingsFile_(settingsFile), configDat_(settingsFile, session::configDatFolder()), CPD(cpd), upload_(*cpd),
      portInUse_(*cpd, portBindings_, std::move(presentPorts))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kCaption);
    // The palette's window colour is the system's button-face colour.
    setBackgroundRole(QPalette::Window);
    setAcceptDrops(true);

    place_ = std::make_unique<ui::WindowPlace>(this);
    createControls();
    createMenus();
    place_->fitToScreen();

    connect(&upload_, &session::Upload::progress, this, [this](int slot) {
        PB_Upload->setValue(std::min(slot, kProgressMax));
        if (CPD->Connected())
            showStatus([slot] { return session::sendingSlotText(slot); });
    });
    // The notice counts on each second while an upload waits.
    connect(&upload_, &session::Upload::stalled, this, [this](const engine::Stall &stall) {
        showStatus([stall] { return session::stallText(stall, session::StallAdvice::OrSendAgain); });
    });
    connect(&upload_, &session::Upload::ended, this, &TForm1::uploadEnded);
    // The log's heading names the port as the line shows it.
    upload_.setPortName(
        [this] { return QStringLiteral("COM%1 (%2)").arg(portInUse_.entry()).arg(portInUse_.device()); });
    // After the upload has logged the port's new state and ended with it.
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
    delete transferLogWindow_;
}

void TForm1::createControls()
{
    controls_ = ui::MainControls(place_->clientArea(), this);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TForm1::ComboBox1Change);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);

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

    for (int n = 1; n <= engine::kLnbCount; ++n) {
        ui::LnbPanel *panel = Lnb[static_cast<std::size_t>(n)];
        // A preset names its LNB in the model at once, the fixed LNB 1 included.
        panel->onPresetChosen = [this, n](const std::string &label) { model_.lnbs[n].Name = label; };
        connect(panel, &ui::LnbPanel::changed, this, &TForm1::noteChangeDuringUpload);
        connect(panel, &ui::LnbPanel::changed, this, &TForm1::noteEdit);
    }

    portMenu_ = new ui::PortMenu(ComboBox1, portInUse_, this);
    connect(portMenu_, &ui::PortMenu::reported, this, &TForm1::showPortReport);

    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
}

void TForm1::createMenus()
{
    menus_ = ui::buildMenus(place_->menuBar(), this, *portMenu_);
    const ui::MainMenus &menus = menus_;
    language_ = new ui::Language(this);
    language_->fillMenu(menus.language);
    connect(language_, &ui::Language::chosen, this, [this](ui::Language::Choice choice) {
        configDat_.chooseLanguage(ui::Language::key(choice));
        retranslateIfChanged();  // at once, not at the LanguageChange that follows
    });
    ui::ConfigurationFiles::Window window;
    window.takeEdits = [this] { takeEdits(); };
    window.configuration = [this]() -> const engine::Configuration & { return model_; };
    window.show = [this](const engine::Configuration &config) { showConfiguration(config); };
    window.saveConfigDat = [this] { return ui::guarded(this, [this] { saveConfigDat(); }); };
    window.markSaved = [this] { savedTexts_ = shownTexts(); };
    window.report = [this](const ui::Words &what) { showStatus(what); };
    ui::ListFiles::Window lists{
        window.takeEdits,
        window.configuration,
        window.show,
        window.report,
        [this] { return files_->fileInUse().isConfigDat() ? settingsFile_ : files_->fileInUse().path(); },
        [this] { return std::pair(QStringLiteral("COM%1").arg(portInUse_.entry()), portInUse_.device()); }};
    files_ = new ui::ConfigurationFiles(this, settingsFile_, std::move(window));
    connect(files_, &ui::ConfigurationFiles::fileInUseChanged, this, &TForm1::showCaption);
    // The transfer log names the file each upload sends, and saves beside it.
    const auto tellTransferLog = [this] {
        const documents::FileInUse &inUse = files_->fileInUse();
        upload_.log().setFileInUse(inUse.isConfigDat() ? settingsFile_ : inUse.path());
    };
    tellTransferLog();
    connect(files_, &ui::ConfigurationFiles::fileInUseChanged, this, tellTransferLog);
    connect(menus.open, &QAction::triggered, files_, &ui::ConfigurationFiles::open);
    connect(menus.save, &QAction::triggered, files_, &ui::ConfigurationFiles::save);
    connect(menus.saveAs, &QAction::triggered, files_, &ui::ConfigurationFiles::saveAs);
    auto *listFiles = new ui::ListFiles(this, upload_, std::move(lists));
    connect(menus.exportList, &QAction::triggered, listFiles, &ui::ListFiles::exportList);
    connect(menus.importList, &QAction::triggered, listFiles, &ui::ListFiles::importList);
    connect(menus.exportSheet, &QAction::triggered, listFiles, &ui::ListFiles::exportSheet);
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
    controls_.retranslate();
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

void TForm1::openFile(std::filesystem::path file)
{
    files_->openFile(std::move(file));
}

void TForm1::openAtStart(std::optional<std::filesystem::path> named)
{
    files_->openAtStart(named, configDat_.lastInUse());
}

void TForm1::setTransponderTableFolders(std::vector<std::filesystem::path> folders)
{
    fillFromTable_->setFolders(std::move(folders));
}

// ---- Start-up, Send, blink, close ------------------------------------------

void TForm1::FormCreate()
{
    const session::ConfigDat::Loaded loaded = configDat_.load();
    // Everything the window says from here on is in the chosen language.
    language_->apply(ui::Language::fromKey(loaded.language));

    // Grid set-up, with the texts of the whole window.
    retranslateUi();
    SG_SatList->setColumnWidth(0, 50);
    SG_TPList->setColumnWidth(0, 50);

    portBindings_ = ports::PortBindings(loaded.portMap);
    model_ = loaded.config;
    recentFiles_->setFiles(loaded.recentFiles);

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
    sent_.sendPressed();
    // Each Send says what it did, before its error box opens if it has one.
    try {
        CollectLnbSettings();
        for (int n = 2; n <= engine::kLnbCount; ++n)
            Lnb[static_cast<std::size_t>(n)]->refuseWhatTheMeterCannotHold();
    } catch (const ui::FieldError &failure) {
        refuseSend(failure);
        return;
    }
    // A value the frame would carry changed is refused, not sent as another
    // number; the LNB panels have refused theirs, so the first is a transponder's.
    const session::CheckResult checked = session::checkConfiguration(model_);
    if (!checked.transponders.empty()) {
        const engine::ValueOutOfRange found = checked.transponders.front();
        showStatus([this, found] { return session::refusedText(CPD->StateText(), session::problemText(found)); });
        ui::showErrorBox(this, session::problemText(found));
        return;
    }
    copySatNamesFromGrid();
    sent_.uploadStarted();  // this Send takes every edit made so far
    upload_.start(model_);  // says which slot went out, or that the port is not open
}

void TForm1::refuseSend(const ui::FieldError &failure)
{
    Timer1->stop();
    Label17->hide();
    sent_.sendPressed();
    showStatus([this, located = failure.locatedWords()] {
        return session::refusedText(CPD->StateText(), located.said());
    });
    ui::showErrorBox(this, QString::fromUtf8(failure.what()));
    failure.focus();
}

void TForm1::Timer1Timer()
{
    Label17->setVisible(!Label17->isVisible());
}

void TForm1::uploadEnded(session::Upload::Result result)
{
    switch (result) {
    case session::Upload::Result::Complete:
        Timer1->start();
        sent_.uploadCompleted(showsSentConfiguration());
        showStatus([] { return session::downloadCompleteText(); });
        break;
    case session::Upload::Result::PortLost:
        // Said by the port's state, which the line shows next.
        PB_Upload->setValue(0);
        sent_.uploadEndedWithItsLine();
        break;
    case session::Upload::Result::PortNotOpened:
        PB_Upload->setValue(0);
        showStatus([this] { return session::notOpenText(CPD->StateText(), portInUse_.presentPortsHint()); });
        break;
    case session::Upload::Result::NoAnswer:     // the window waits as long as it takes
    case session::Upload::Result::Interrupted:  // and has nothing that interrupts
        break;
    }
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
    place_->fitFramed();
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
    if (std::ranges::find(steps, documents::Step::KeepWindow) != steps.end())
        return false;
    const session::ConfigDat::AtClose atClose = session::ConfigDat::atClose(steps);
    const session::ConfigDat::CloseEdits edits{
        // Edits still open in the transponder grid are taken first, so that
        // closing never drops what was typed since the grid last lost the focus.
        [this] {
            SG_TPListExit();
            copySatNamesFromGrid();
        },
        [this] { CollectLnbSettings(); }, [this] { return configDatSnapshot(); }};
    // A save that fails, or a field that does not convert, asks whether to
    // try again, to end without saving or to stay.
    for (bool saving = atClose != session::ConfigDat::AtClose::Nothing; saving;) {
        try {
            configDat_.saveAtClose(atClose, edits);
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

void TForm1::saveConfigDat()
{
    configDat_.save(configDatSnapshot());
}

session::ConfigDat::Snapshot TForm1::configDatSnapshot() const
{
    return {ComboBox1->currentIndex(), model_, portBindings_.edits(), recentFiles_->files(),
            files_->fileInUse().path()};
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

// ---- Transfer log ------------------------------------------------------------------

void TForm1::showTransferLog()
{
    if (!transferLogWindow_) {
        transferLogWindow_ = new ui::TransferLogWindow(upload_.log(), this);
        transferLogWindow_->setObjectName(QStringLiteral("TransferLogWindow"));
    }
    transferLogWindow_->show();
    transferLogWindow_->raise();
    transferLogWindow_->activateWindow();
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
    const bool uploading = upload_.isRunning() && CPD->Connected();
    if (sent_.watching(uploading) && sent_.noteShown(uploading, showsSentConfiguration()))
        showStatus(StatusLine->words());
}

bool TForm1::showsSentConfiguration() const
{
    const std::optional<engine::Configuration> shown = shownConfiguration();
    return shown && session::SentState::sameAsSent(*shown, upload_.sentConfiguration());
}

std::optional<engine::Configuration> TForm1::shownConfiguration() const
{
    engine::Configuration shown = model_;
    // Names reach the model only at Send; until then the grid holds them.
    for (int s = 1; s <= engine::kSatelliteCount; ++s)
        shown.satNames[s] = ui::toBytes(SG_SatList->Cells(1, s));
    // The transponder grid shows the current satellite's as typed, before
    // the model takes them.
    for (int t = 1; t <= engine::kTransponderCount; ++t) {
        engine::Transponder &tp = shown.tpTable[CurrentSat][t];
        try {
            tp.Frequency = ui::toInteger(ui::withoutTrailingSpaces(SG_TPList->Cells(1, t)));
            tp.SymbolRate = ui::toInteger(ui::withoutTrailingSpaces(SG_TPList->Cells(3, t)));
        } catch (const std::exception &) {
            return std::nullopt;
        }
        tp.Polarisation = ui::toBytes(SG_TPList->Cells(2, t));
    }
    for (int n = 2; n <= engine::kLnbCount; ++n) {
        const std::optional<engine::LnbSetting> lnb = Lnb[static_cast<std::size_t>(n)]->shownLnb();
        if (!lnb)
            return std::nullopt;
        shown.lnbs[n] = *lnb;
    }
    return shown;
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
    StatusLine->report(what, sent_.unsent(), portInUse_.nextStart(ComboBox1->currentIndex() + 1));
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
