#pragma once

// File > Export list..., Import list... and Export sheet as PDF..., for the
// window: the dialogs and boxes around lists/ (the transponder list as CSV)
// and sheet/ (the one-page PDF). The window supplies what it alone can do
// (take the edits in hand, show a configuration, say something on the
// status line) and what it knows (the file in use, the port in use).

#include "engine/model.h"
#include "session/upload.h"
#include "sheet/sheet.h"
#include "ui/words.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace ui {

class ListFiles : public QObject {
    Q_OBJECT
public:
    struct Window {
        // Takes every edit into the configuration; throws the reason a
        // field would not convert.
        std::function<void()> takeEdits;
        std::function<const engine::Configuration &()> configuration;
        // Shows an imported configuration as the window's, unsaved.
        std::function<void(const engine::Configuration &)> show;
        // Says what a command did on the status line.
        std::function<void(const Words &)> report;
        // The file in use (config.dat's path while it is), whose folder the
        // dialogs open in and whose name the sheet gives.
        std::function<std::filesystem::path()> fileInUse;
        // The port in use as the port list names it ("COM3") and its device.
        std::function<std::pair<QString, QString>()> portInUse;
    };

    // Watches upload, the window's, for the sheet's account of the last one.
    ListFiles(QWidget *window, const session::Upload &upload, Window hooks);

    // Each returns whether it did what it was asked.
    bool exportList();
    bool importList();
    bool exportSheet();

    // The last upload of this run as the sheet says it; nothing before one ended.
    std::optional<sheet::UploadOutcome> lastUpload() const;

    // Asks for a file: one to save, given suffix when its name is typed
    // without one, or with no suffix one to open. filters are the dialog's
    // name filters; selected, when given, names the one offered first and
    // returns the one chosen. Empty when the user cancels. The system's file
    // dialog unless replaced.
    std::function<QString(const QString &caption, const QString &start, const QStringList &filters, QString *selected,
                          const QString &suffix)>
        chooseFile;

    // The save dialog's filters for a list: semicolons, commas.
    static QStringList listFilters();

private:
    bool takeEdits();
    QString startFolder() const;

    QWidget *window_;
    const session::Upload &upload_;
    Window hooks_;
    // Where and when the upload now running, or the last, started.
    QDateTime started_;
    std::pair<QString, QString> port_;
    bool running_ = false;
    std::optional<sheet::UploadOutcome> last_;
};

}  // namespace ui
