#pragma once

// Controls and handlers keep form-designer names (Button6, Label17, CPD) on purpose; new code uses the project's style.

// The program's one window: the menu bar, then the port choice, Send, the
// progress bar and the completion label along the top, the satellite and
// transponder grids, and the four LNB panels. It owns the configuration and
// the blink timer, and drives the serial-port component it is given through
// the upload run it shares with the console program (session::Upload). It
// only wires its parts: the grids and panels as a view of the configuration
// (ui::ConfigurationView), the status line's reports (ui::StatusReporter) and
// what it shows of a Send (ui::UploadView).

#include "engine/model.h"
#include "ports/portbindings.h"
#include "ports/portinuse.h"
#include "serial/commportdriver.h"
#include "session/configdat.h"
#include "session/sentstate.h"
#include "session/upload.h"
#include "settings/configfile.h"
#include "ui/maincontrols.h"
#include "ui/menubar.h"
#include "ui/windowplace.h"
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
class QProgressBar;
class QPushButton;
class QTimer;
class TStringGrid;

namespace ui {
class ConfigurationFiles;
class ConfigurationView;
class FieldError;
class Language;
class FillFromTableMenu;
class RecentFiles;
class TransferLogWindow;
class LnbPanel;
class PortMenu;
class StatusLine;
class StatusReporter;
class UploadView;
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
    QWidget *clientArea() const { return place_->clientArea(); }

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

    // An edit of the grids or the LNB panels: the status line says whether
    // it waits for the next Send, the file in use whether it is unsaved.
    void noteChange();
    // The configuration files: showing an opened configuration; saving
    // config.dat now (throwing the reason it failed).
    void showConfiguration(const engine::Configuration &config);
    void saveConfigDat();
    // What a save of config.dat writes: the port chosen, the model, the
    // port list's bindings, the recent files and the file in use.
    session::ConfigDat::Snapshot configDatSnapshot() const;
    void showCaption();
    void showTransferLog();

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

    // Updates LNBs 2 to 4 of the model from their panels; a field that does
    // not convert, or a low LOF its word cannot hold, ends it there with a
    // ui::FieldError, before any name is taken.
    void CollectLnbSettings();

    std::filesystem::path settingsFile_;
    // config.dat as the load at start-up read it, for the saves to write
    // into, with the language chosen during the run.
    session::ConfigDat configDat_;
    TCommPortDriver *CPD;
    engine::Configuration model_;
    // Kept for the window's life: its log goes on across uploads and the
    // port's changes, as the transfer log window shows it.
    session::Upload upload_;
    ports::PortBindings portBindings_;
    ports::PortInUse portInUse_;
    // Whether the first frame was asked for, after which the window does
    // what it need not draw to show.
    bool painted_ = false;
    session::SentState sent_;

    std::unique_ptr<ui::WindowPlace> place_;
    ui::MainMenus menus_;
    ui::Language *language_ = nullptr;
    // The language the window's texts were last set in.
    QString translatedTo_;
    ui::ConfigurationFiles *files_ = nullptr;
    ui::RecentFiles *recentFiles_ = nullptr;
    ui::TransferLogWindow *transferLogWindow_ = nullptr;

    // The client area's controls, by their own names.
    ui::MainControls controls_;
    QComboBox *&ComboBox1 = controls_.ComboBox1;
    QPushButton *&Button6 = controls_.Button6;
    QLabel *&Label17 = controls_.Label17;
    QProgressBar *&PB_Upload = controls_.PB_Upload;
    TStringGrid *&SG_SatList = controls_.SG_SatList;
    TStringGrid *&SG_TPList = controls_.SG_TPList;
    std::array<ui::LnbPanel *, engine::kLnbCount + 1> &Lnb = controls_.Lnb;  // 1 to 4
    QTimer *&Timer1 = controls_.Timer1;
    ui::StatusLine *&StatusLine = controls_.StatusLine;
    // The grids and the LNB panels as a view of model_, and what the status
    // line says.
    std::unique_ptr<ui::ConfigurationView> view_;
    std::unique_ptr<ui::StatusReporter> status_;
    // What the window shows of a Send and its upload.
    std::unique_ptr<ui::UploadView> uploadView_;
    ui::PortMenu *portMenu_ = nullptr;
    // The satellite grid's menu, which fills a row from the transponder tables.
    ui::FillFromTableMenu *fillFromTable_ = nullptr;
};
