#include "ui/main.h"
#include "ui/programicon.h"

#include "scantables/scantable.h"
#include "serial/commportdriver.h"
#include "session/checks.h"
#include "session/configlocation.h"
#include "ui/aboutbox.h"
#include "ui/caption.h"
#include "ui/configurationfiles.h"
#include "ui/configurationview.h"
#include "ui/droppedfiles.h"
#include "ui/errorbox.h"
#include "ui/failedsave.h"
#include "ui/fielderror.h"
#include "ui/fillfromtable.h"
#include "ui/language.h"
#include "ui/listfiles.h"
#include "ui/lnbpanel.h"
#include "ui/menubar.h"
#include "ui/portmenu.h"
#include "ui/recentfiles.h"
#include "ui/statusline.h"
#include "ui/statusreporter.h"
#include "ui/stringgrid.h"
#include "ui/transferlogwindow.h"
#include "ui/uploadview.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QEvent>
#include <QDropEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <span>
#include <utility>

TForm1::TForm1(const std::filesystem::path &settingsFile, TCommPortDriver *cpd, QWidget *parent,
               ports::PortInUse::PortLister presentPorts)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      settingsFile_(settingsFile), configDat_(settingsFile, session::configDatFolder()), CPD(cpd), upload_(*cpd),
      portInUse_(*cpd, portBindings_, std::move(presentPorts))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(ui::programCaption());
    // The palette's window colour is the system's button-face colour.
    setBackgroundRole(QPalette::Window);
    setAcceptDrops(true);

    place_ = std::make_unique<ui::WindowPlace>(this);
    createControls();
    createMenus();
    place_->fitToScreen();

    // After the upload has logged the port's new state and ended with it.
    connect(CPD, &TCommPortDriver::stateChanged, this, [this] { status_->showPortState(); });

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
    view_ = std::make_unique<ui::ConfigurationView>(SG_SatList, SG_TPList, Lnb, model_);
    status_ = std::make_unique<ui::StatusReporter>(StatusLine, ComboBox1, portInUse_, *CPD, sent_);
    uploadView_ = std::make_unique<ui::UploadView>(ui::UploadView::Controls{this, Label17, Timer1, PB_Upload}, upload_,
                                                   *CPD, portInUse_, sent_, *status_, *view_);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TForm1::ComboBox1Change);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);

    SG_SatList->OnGetEditMask = [this](int column, int row) { return SG_SatListGetEditMask(column, row); };
    SG_SatList->OnSelectCell = [this](int column, int row) { SG_SatListSelectCell(column, row); };
    // The transponder grid is a window onto the table: shown again from it.
    auto filled = [this](int row) {
        if (row == view_->currentSat())
            SG_SatListSelectCell(1, row);
        noteChange();
    };
    fillFromTable_ = new ui::FillFromTableMenu(SG_SatList, model_.tpTable,
                                               scantables::tableFolders(settingsFile_.parent_path()), filled, this);
    connect(SG_SatList, &QTableWidget::cellChanged, this, &TForm1::noteChange);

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
                uploadView_->refuse(failure);
            } else {
                ui::showErrorBox(this, QString::fromUtf8(failure.what()));
                failure.focus();
            }
        }
        uploadView_->noteChange();  // a failed conversion may have stored some cells
        return taken;
    };
    connect(SG_TPList, &QTableWidget::cellChanged, this, &TForm1::noteChange);
    for (ui::LnbPanel *panel : std::span(Lnb).subspan(1))
        connect(panel, &ui::LnbPanel::changed, this, &TForm1::noteChange);

    portMenu_ = new ui::PortMenu(ComboBox1, portInUse_, this);
    connect(portMenu_, &ui::PortMenu::reported, this, [this](const ui::Words &what) { status_->showPortReport(what); });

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
    window.takeEdits = [this] { view_->takeEdits(); };
    window.configuration = [this]() -> const engine::Configuration & { return model_; };
    window.show = [this](const engine::Configuration &config) { showConfiguration(config); };
    window.saveConfigDat = [this] { return ui::guarded(this, [this] { saveConfigDat(); }); };
    window.markSaved = [this] { view_->markSaved(); };
    window.report = [this](const ui::Words &what) { status_->show(what); };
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
        const bool wasListed = recentFiles_->remove(file);
        status_->show([wasListed, shown = ui::ConfigurationFiles::displayPath(file)] {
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
    recentFiles_->setFiles(loaded.recentFiles);

    const bool known = loaded.portIndex >= 0 && loaded.portIndex < settings::kPortCount;
    {
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->setCurrentIndex(known ? loaded.portIndex : -1);
    }
    // The component opens COM8 while no entry is chosen.
    portInUse_.choose(known ? loaded.portIndex + 1 : 8);

    view_->show(loaded.config);

    // Said once, by the start that found it: the window shows the file as
    // someone else left it, not as the cut-short save would have.
    if (loaded.rollbackDropped)
        status_->setStartNote(
            tr("config.dat was changed after a save of it was cut short, so that save was not undone"));
    // The port opens at the event loop's first turn, once the window has
    // been asked onto the screen: opening a serial device can take longer
    // than showing the window. A Send pressed before then opens it first.
    portInUse_.openLater();
    connect(Button6, &QPushButton::pressed, this, [this] { portInUse_.openIfDue(); });
    QTimer::singleShot(0, this, [this] {
        if (portInUse_.openIfDue())  // else opened by then, or closed with the window
            status_->portOpenedAtStart();
    });

    Timer1->stop();
    Label17->hide();
    SG_SatList->setFocus();
    view_->markSaved();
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
    status_->showPortState();
}

void TForm1::Button6Click()
{
    uploadView_->sendPressed();
    // Each Send says what it did, before its error box opens if it has one.
    try {
        CollectLnbSettings();
        view_->refuseWhatTheMeterCannotHold();
    } catch (const ui::FieldError &failure) {
        uploadView_->refuse(failure);
        return;
    }
    // A value the frame would carry changed is refused, not sent as another
    // number; the LNB panels have refused theirs, so the first is a transponder's.
    const session::CheckResult checked = session::checkConfiguration(model_);
    if (!checked.transponders.empty()) {
        uploadView_->refuse(checked.transponders.front());
        return;
    }
    view_->takeSatNames();
    uploadView_->uploadStarted();
    upload_.start(model_);  // says which slot went out, or that the port is not open
}

void TForm1::Timer1Timer()
{
    uploadView_->blink();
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
    // The title bar's icon is drawn by the system, not by the window, and its
    // rendered sizes take a while to read and hand over; the window's boxes
    // and dialogs take it from here.
    setWindowIcon(ui::programIcon());
    // Now that the window manager has framed the window, a window that does
    // not fit the screen with its real frame is fitted again.
    place_->fitFramed();
    status_->windowDrawn();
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
            view_->takeSatNames();
        },
        [this] { CollectLnbSettings(); }, [this] { return configDatSnapshot(); }};
    // A save that fails, or a field that does not convert, asks whether to
    // try again, to end without saving or to stay.
    if (atClose != session::ConfigDat::AtClose::Nothing &&
        !ui::saveOrAskAfterFailure(this, [&] { configDat_.saveAtClose(atClose, edits); }))
        return false;
    CPD->SetDTR(false);
    CPD->Disconnect();
    return true;
}

// ---- Configuration files --------------------------------------------------------

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!ui::droppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const std::vector<std::filesystem::path> files = ui::droppedFiles(event->mimeData());
    if (files.empty())
        return;
    event->acceptProposedAction();
    // The drag's source waits for the drop to end; the file opens after it.
    QTimer::singleShot(0, this, [this, files] { files_->drop(files); });
}

void TForm1::noteChange()
{
    uploadView_->noteChange();
    // Before the load has filled the window there is nothing to compare.
    if (const std::optional<bool> differs = view_->differsFromSaved(); files_ && differs)
        files_->setModified(*differs);
}

void TForm1::showConfiguration(const engine::Configuration &config)
{
    view_->show(config);
    noteChange();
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
    const ui::Caption caption = ui::captionOf(files_->fileInUse());
    setWindowTitle(caption.title);
    setWindowModified(caption.modified);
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

void TForm1::SG_SatListSelectCell(int, int row)
{
    view_->showSatellite(row);
}

void TForm1::SG_TPListExit()
{
    view_->takeTransponders();
}

QString TForm1::SG_SatListGetEditMask(int column, int row) const
{
    return ui::ConfigurationView::satListEditMask(column, row);
}

QString TForm1::SG_TPListGetEditMask(int column, int row) const
{
    return ui::ConfigurationView::tpListEditMask(column, row);
}

void TForm1::CollectLnbSettings()
{
    view_->takeLnbs();
}
