#pragma once

// Controls and handlers keep form-designer names (Button6, Label17, CPD) on purpose; new code uses the project's style.

// The program's one window: the port choice, Send, the progress bar and the
// completion label along the top, the satellite and transponder grids, and
// the four LNB panels. It owns the configuration, the upload transfer and the
// blink timer, and drives the serial-port component it is given, whose
// received bytes go straight to the transfer.

#include "engine/model.h"
#include "engine/transfer.h"
#include "ports/portbindings.h"
#include "ports/portinuse.h"
#include "settings/configfile.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TCommPortDriver;
class TStringGrid;

namespace ui {
class FillFromTableMenu;
class LnbPanel;
class PortMenu;
class StatusLine;
}  // namespace ui

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // settingsFile is the executable's folder followed by "config.dat"; CPD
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

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void createControls();

    void FormCreate();
    // What the window need not draw to show, done once it is on screen.
    void afterFirstPaint();
    bool FormClose();
    void ComboBox1Change();
    void Button6Click();
    void Timer1Timer();

    void SG_SatListSelectCell(int column, int row);
    void SG_TPListExit();
    QString SG_SatListGetEditMask(int column, int row) const;
    QString SG_TPListGetEditMask(int column, int row) const;
    void copySatNamesFromGrid();
    // An edit made while an upload runs goes out with the next Send; the
    // status line says so as long as the grids differ from what is sent.
    void noteChangeDuringUpload();

    // Updates LNBs 2 to 4 of the model from their panels; a field that does
    // not convert ends it there, before any name is taken.
    void CollectLnbSettings();

    // The upload waiting on the line that was lost, closed or opened again
    // ends: nothing it sent can be answered by the line there now.
    void endUploadWithItsLine();

    void showStatus(const QString &what);
    void showPortState();
    // What became of the port in use, named with its entry and device.
    void showPortReport(const QString &what);

    std::filesystem::path settingsFile_;
    // config.dat as the load at start-up read it, for the close to save into:
    // its text is used again while the file has not changed, and a file that
    // could not be read then is not written.
    std::unique_ptr<settings::ProfileFile> loadedFile_;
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
