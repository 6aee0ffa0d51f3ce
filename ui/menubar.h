#pragma once

// The window's menu bar: File, Port and Help (with the Language submenu), their entries, access keys and
// shortcuts. The entries' actions belong to the window, so their keys work
// anywhere in it; what they do is connected by the window.

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace ui {

class PortMenu;

struct MainMenus {
    QMenu *file = nullptr;
    QAction *open = nullptr;
    QAction *save = nullptr;
    QAction *saveAs = nullptr;
    QAction *exportList = nullptr;
    QAction *importList = nullptr;
    QAction *exportSheet = nullptr;
    // The entry the recently used files are listed before.
    QAction *recentFilesEnd = nullptr;
    QAction *resetToDefaults = nullptr;
    QAction *exit = nullptr;

    QMenu *port = nullptr;
    QAction *transferLog = nullptr;

    QMenu *help = nullptr;
    // Filled by the window's language choice.
    QMenu *language = nullptr;
    QAction *about = nullptr;
};

// Fills menuBar; the Port menu holds the port list menu's own actions.
MainMenus buildMenus(QMenuBar *menuBar, QWidget *window, const PortMenu &portMenu);
// Sets the menus' and entries' texts in the language in effect.
void retranslateMenus(const MainMenus &menus);

}  // namespace ui
