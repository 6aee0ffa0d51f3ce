#pragma once

// Controls and handlers keep form-designer names (Button6, Label17, CPD) on purpose; new code uses the project's style.

// The program's one window: the menu bar, then the port choice, Send, the
// progress bar and the completion label along the top, the satellite and
// transponder grids, and the four LNB panels. It owns the configuration, the upload transfer and the
// blink timer, and drives the serial-port component it is given, whose
// received bytes go straight to the transfer.

#include "engine/model.h"
#include "engine/stallwatch.h"
#include "engine/transferlog.h"
#include "engine/transfer.h"
#include "ports/portbindings.h"
#include "ports/portinuse.h"
#include "serial/commportdriver.h"
#include "settings/configfile.h"
#include "ui/menubar.h"
#include "ui/words.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QMenuBar;
class QScrollArea;
class QProgressBar;
class QPushButton;
class QTimer;
class TStringGrid;

namespace ui {
class ConfigurationFiles;
class FieldError;
class Language;
class FillFromTableMenu;
class RecentFiles;
class TransferLogWindow;
class LnbPanel;
class PortMenu;
class StatusLine;
}  // namespace ui

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // settingsFile is config.dat as session/configlocation.h places it; CPD
    // is the serial-port component the window opens, uses and closes;
    // presentPorts reads the serial ports the system has.
    TForm1(const std::filesystem::path &settingsFile, TCommPortDriver *CPD, QWidget *parent = nullptr,
           ports::PortInUse::PortLister presentPorts = serial::presentPorts);
    TForm1(const QString &settingsFile, TCommPortDriver *CPD, QWidget *parent = nullptr,
           ports::PortInUse::PortLister presentPorts = serial::presentPorts);
    ~TForm1() override;

    // Where the transponder tables are looked for, in this order; the first
    // folder that holds one is used. At the start: the folder dvb-s beside
    // config.dat, then the system's.
    void setTransponderTableFolders(std::vector<std::filesystem::path> folders);

    // Opens a configuration file as the file in use, as File > Open does;
    // the file named on the command line is opened so once the window shows.
    void openFile(std::filesystem::path file);
    // What the start opens once the window shows: the file named on the
    // command line, else the file in use when the window last closed, which
    // config.dat names.
    void openAtStart(std::optional<std::filesystem::path> named);
    // Where the window's controls are laid out: below the menu bar, in an
    // area that scrolls when the screen is too small for the window.
    QWidget *clientArea() const { return client_; }

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createControls();
    void createMenus();
    // Sets every text the window shows in the language in effect.
    void retranslateUi();
    // Only when the language in effect is not the one the texts are in.
    void retranslateIfChanged();
    // Within the screen's available area, at the window's own place when it
    // fits there; frame is the title bar and borders around the client area.
    void fitToScreen(const QMargins &frame);

    // The configuration files: what the window shows, field by field, which
    // tells whether it differs from the file in use; taking the edits in
    // hand (throwing the reason a field does not convert); showing an opened
    // configuration; saving config.dat now (throwing the reason it failed).
    QStringList shownTexts() const;
    void noteEdit();
    void takeEdits();
    void showConfiguration(const engine::Configuration &config);
    void saveConfigDat(settings::LnbSections lnbs = settings::LnbSections::Written);
    void showCaption();
    void showTransferLog();
    // Says how long the meter has not answered while an upload waits.
    void showStall();
    void logPortState(TCommPortDriver::PortState state, const QString &text);

    void FormCreate();
    // What the window need not draw to show, done once it is on screen.
    void afterFirstPaint();
    bool FormClose();
    void ComboBox1Change();
    void Button6Click();
    void Timer1Timer();

    void SG_SatListSelectCell(int column, int row);
    // A cell that does not convert ends it there with a ui::FieldError.
    void SG_TPListExit();
    QString SG_SatListGetEditMask(int column, int row) const;
    QString SG_TPListGetEditMask(int column, int row) const;
    void copySatNamesFromGrid();
    // An edit made while an upload runs, or after it completed, goes out
    // with the next Send; the status line says so as long as the window
    // shows other than what was sent.
    void noteChangeDuringUpload();
    // The grids and the LNB panels show what the last Send sent, the cells
    // of the transponder grid as typed.
    bool showsSentConfiguration() const;
    // A Send that sends nothing because of that field: the blink stops, the
    // status line names the field and the focus goes there.
    void refuseSend(const ui::FieldError &failure);

    // Updates LNBs 2 to 4 of the model from their panels; a field that does
    // not convert, or a low LOF its word cannot hold, ends it there with a
    // ui::FieldError, before any name is taken.
    void CollectLnbSettings();

    // The upload waiting on the line that was lost, closed or opened again
    // ends: nothing it sent can be answered by the line there now.
    void endUploadWithItsLine();

    // what is said again in the language in effect whenever the line is
    // shown again, as after Help > Language.
    void showStatus(const ui::Words &what);
    void showPortState();
    // What became of the port in use, named with its entry and device.
    void showPortReport(const ui::Words &what);

    std::filesystem::path settingsFile_;
    // config.dat as the load at start-up read it, for the close to save into:
    // its text is used again while the file has not changed, and a file that
    // could not be read then is not written.
    std::unique_ptr<settings::ProfileFile> loadedFile_;
    // The file in use when the window last closed, as config.dat names it.
    std::optional<std::filesystem::path> lastInUse_;
    TCommPortDriver *CPD;
    engine::Configuration model_;
    engine::UploadTransfer transfer_;
    ports::PortBindings portBindings_;
    ports::PortInUse portInUse_;
    int CurrentSat = 1;
    // Until the window is first drawn, the status line leaves out the serial
    // ports present: listing them can take longer than showing the window.
    bool painted_ = false;
    bool drawn_ = false;
    // What the load found, said after the port's state until the first frame.
    QString startNote_;
    bool changedDuringUpload_ = false;
    // The meter holds what the last Send sent, until the next Send.
    bool uploadCompleted_ = false;
    bool changedSinceUpload_ = false;

    QMenuBar *menuBar_ = nullptr;
    ui::MainMenus menus_;
    ui::Language *language_ = nullptr;
    // What Help > Language chose during this run, saved at the close; left
    // unset, config.dat keeps what it had, or nothing.
    std::optional<std::string> languageChosen_;
    // The language the window's texts were last set in.
    QString translatedTo_;
    QScrollArea *scrollArea_ = nullptr;
    QWidget *client_ = nullptr;
    ui::ConfigurationFiles *files_ = nullptr;
    ui::RecentFiles *recentFiles_ = nullptr;
    engine::StallWatch stallWatch_;
    engine::TransferLog transferLog_;
    ui::TransferLogWindow *transferLogWindow_ = nullptr;
    QTimer *stallTimer_ = nullptr;
    bool portOpenedBefore_ = false;
    // What the window showed when the file in use was last opened or saved.
    QStringList savedTexts_;

    QComboBox *ComboBox1 = nullptr;
    QPushButton *Button6 = nullptr;
    QLabel *Label17 = nullptr;
    QProgressBar *PB_Upload = nullptr;
    TStringGrid *SG_SatList = nullptr;
    TStringGrid *SG_TPList = nullptr;
    std::array<ui::LnbPanel *, engine::kLnbCount + 1> Lnb{};  // 1 to 4
    QTimer *Timer1 = nullptr;
    ui::StatusLine *StatusLine = nullptr;
    ui::PortMenu *portMenu_ = nullptr;
    // The satellite grid's menu, which fills a row from the transponder tables.
    ui::FillFromTableMenu *fillFromTable_ = nullptr;
};
