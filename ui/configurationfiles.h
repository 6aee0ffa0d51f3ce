#pragma once

// File > Open, Save, Save As, Reset to defaults, a drop and the close's
// question, for the window: the dialogs and boxes around documents::FileInUse,
// which decides, and settings/, which reads and writes. The window supplies
// what it alone can do (take the edits in hand, show a configuration, save
// config.dat, say something on the status line).

#include "documents/fileinuse.h"
#include "engine/model.h"
#include "settings/configfile.h"
#include "ui/words.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace ui {

class ConfigurationFiles : public QObject {
    Q_OBJECT
public:
    struct Window {
        // Takes every edit into the configuration; throws the reason a
        // field would not convert.
        std::function<void()> takeEdits;
        std::function<const engine::Configuration &()> configuration;
        std::function<void(const engine::Configuration &)> show;
        // Saves config.dat now; false once the reason has been shown.
        std::function<bool()> saveConfigDat;
        // The window now shows what the file in use holds.
        std::function<void()> markSaved;
        // Says what a command did on the status line.
        std::function<void(const Words &)> report;
    };

    ConfigurationFiles(QWidget *window, std::filesystem::path configDat, Window hooks);

    const documents::FileInUse &fileInUse() const { return fileInUse_; }
    void setModified(bool modified);

    // The dialogs and questions of each command; each returns whether it did
    // what it was asked.
    bool open();
    // Takes its own copy: the recent files' list that may name it changes
    // while it opens.
    bool openFile(std::filesystem::path file);
    bool save();
    bool saveAs();
    void resetToDefaults();
    // The first file dropped is opened; the others are named as not opened.
    void drop(const std::vector<std::filesystem::path> &files);
    // Asks about the unsaved changes of a file other than config.dat before
    // the close, and saves them when so answered; a save that fails there,
    // a field that does not convert included, asks whether to try again, to
    // end without saving or to stay. Returns what is left for the window to
    // do: its part of config.dat (SaveConfigDat, or SaveComputerSettings
    // while another file is in use) and CloseWindow; CloseWindow alone to end
    // without saving; KeepWindow to stay as it was.
    documents::Steps beforeClose();

    // At start-up, once the window shows: the file named on the command line
    // opens as Open opens it; else the file in use when the window last
    // closed opens again, and one that no longer opens leaves config.dat's
    // configuration, which the status line says.
    void openAtStart(const std::optional<std::filesystem::path> &named,
                     const std::optional<std::filesystem::path> &lastInUse);

    // Asks for a file to open, or to save as when forSaving; empty when the
    // user cancels. The system's file dialog unless replaced; a name typed
    // there without an extension is given ".dat" before the dialog asks
    // whether to replace a file of that name.
    std::function<QString(const QString &caption, const QString &start, bool forSaving)> chooseFile;

    // A file was opened or saved as: the recently used files gain it.
    std::function<void(const std::filesystem::path &)> onFileUsed;
    // A file chosen could not be opened because it is no longer there.
    std::function<void(const std::filesystem::path &)> onFileGone;

    // A path as the window shows it, and the path a dialog's or a drop's
    // text names, its real bytes on Linux (ui/pathtext.h).
    static QString displayPath(const std::filesystem::path &file);
    static std::filesystem::path pathOf(const QString &file);
    static QString fileFilters();

signals:
    // The file in use, or whether it has unsaved changes, changed.
    void fileInUseChanged();

private:
    // Runs the steps in order until one fails or keeps the window; whether
    // they all ran.
    bool run(const documents::Steps &steps, const std::filesystem::path &toOpen);
    // What opening a file takes, having asked about unsaved changes when they would be lost.
    documents::Steps stepsToOpen();
    documents::Answer askToSave();
    bool saveFileInUse();
    // The file in use holds what the window shows.
    void fileInUseSaved();
    bool saveTo(const std::filesystem::path &file, settings::ExistingFile existing);
    bool read(const std::filesystem::path &file);
    // The configuration read from file is shown, and file is the file in use.
    void takeOpened(const engine::Configuration &opened, const std::filesystem::path &file);
    QString startFolder() const;

    QWidget *window_;
    std::filesystem::path configDat_;
    Window hooks_;
    documents::FileInUse fileInUse_;
};

}  // namespace ui
