#pragma once

// File > Open, Save, Save As, Reset to defaults, a drop and the close's
// question, for the window: the dialogs and boxes around documents::FileInUse,
// which decides, and settings/, which reads and writes. The window supplies
// what it alone can do (take the edits in hand, show a configuration, save
// config.dat, say something on the status line).

#include "documents/fileinuse.h"
#include "engine/model.h"
#include "ui/words.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <vector>

class QWidget;

namespace ui {

class ConfigurationFiles : public QObject {
    Q_OBJECT
public:
    struct Window {
        // Takes every edit into the configuration; false once the reason a
        // field would not convert has been shown.
        std::function<bool()> takeEdits;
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
    // the close, which then saves config.dat; false keeps the window open.
    bool beforeClose();

    // Asks for a file to open, or to save as when forSaving; empty when the
    // user cancels. The system's file dialog unless replaced.
    std::function<QString(const QString &caption, const QString &start, bool forSaving)> chooseFile;

    // A file was opened or saved as: the recently used files gain it.
    std::function<void(const std::filesystem::path &)> onFileUsed;
    // A file chosen could not be opened because it is no longer there.
    std::function<void(const std::filesystem::path &)> onFileGone;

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
    bool saveTo(const std::filesystem::path &file);
    bool read(const std::filesystem::path &file);
    QString startFolder() const;

    QWidget *window_;
    std::filesystem::path configDat_;
    Window hooks_;
    documents::FileInUse fileInUse_;
};

}  // namespace ui
