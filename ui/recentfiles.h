#pragma once

// The recently used configuration files as the window keeps them: the most
// recent first, at most eight, each a numbered entry of the File menu that
// opens it again.

#include "ui/words.h"

#include <QList>
#include <QObject>

#include <filesystem>
#include <vector>

class QAction;
class QMenu;

namespace ui {

class RecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxCount = 8;

    // The entries, and a separator above them shown while there is one, go
    // into menu before the action before (at its end when before is null);
    // without a menu they are only actions(), for the caller to place. This
    // owns them: they leave the menu when it goes.
    explicit RecentFiles(QMenu *menu = nullptr, QAction *before = nullptr, QObject *parent = nullptr);

    // The list as config.dat keeps it, the most recent first: duplicates
    // after the first and files past the eighth are dropped.
    void setFiles(const std::vector<std::filesystem::path> &files);
    // A file opened or saved: first in the list, out of any other place it
    // had, the eighth dropping out when the list is full. config.dat keeps
    // any name (settings::valueOfPath).
    void add(const std::filesystem::path &file);
    // A file that could not be opened again leaves the list; whether it was
    // on it.
    bool remove(const std::filesystem::path &file);
    const std::vector<std::filesystem::path> &files() const { return files_; }

    // The menu's entries in their order, the unused ones hidden; the
    // separator above them not included.
    QList<QAction *> actions() const { return actions_; }

    // Whether two paths name the same file as the system compares names:
    // without regard to case on Windows.
    static bool samePath(const std::filesystem::path &a, const std::filesystem::path &b);

signals:
    // An entry was picked from the menu.
    void chosen(const std::filesystem::path &file);

private:
    void update();

    std::vector<std::filesystem::path> files_;
    QList<QAction *> actions_;
    QAction *separator_ = nullptr;
};

}  // namespace ui
