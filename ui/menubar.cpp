#include "ui/menubar.h"

#include "ui/portmenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace ui {

namespace {

// The texts are set by retranslateMenus, again at each change of language.
class Texts {
    // Gives the free functions below a tr() whose translation context is ui::MainMenus;
    // translations are looked up under that name, so changing it would lose them.
    Q_DECLARE_TR_FUNCTIONS(ui::MainMenus)
};

// The action is added to the window as well as the menu, which together with Qt::WindowShortcut
// ties its key to the whole window. The window is its parent and deletes it. Without a key the
// sequence is empty and the action has no shortcut.
QAction *entry(QMenu *menu, QWidget *window, const QString &name, const QKeySequence &key = {})
{
    auto *action = new QAction(window);
    action->setObjectName(name);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    menu->addAction(action);
    return action;
}

}  // namespace

MainMenus buildMenus(QMenuBar *menuBar, QWidget *window, const PortMenu &portMenu)
{
    MainMenus menus;
    menus.file = menuBar->addMenu(QString());
    menus.file->setObjectName(QStringLiteral("FileMenu"));
    menus.open = entry(menus.file, window, QStringLiteral("OpenAction"), QKeySequence::Open);
    menus.save = entry(menus.file, window, QStringLiteral("SaveAction"), QKeySequence::Save);
    menus.saveAs =
        entry(menus.file, window, QStringLiteral("SaveAsAction"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    menus.file->addSeparator();
    menus.exportList = entry(menus.file, window, QStringLiteral("ExportListAction"));
    menus.importList = entry(menus.file, window, QStringLiteral("ImportListAction"));
    menus.exportSheet = entry(menus.file, window, QStringLiteral("ExportSheetAction"));
    menus.recentFilesEnd = menus.file->addSeparator();
    menus.resetToDefaults = entry(menus.file, window, QStringLiteral("ResetToDefaultsAction"));
    menus.file->addSeparator();
    menus.exit = entry(menus.file, window, QStringLiteral("ExitAction"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    menus.port = menuBar->addMenu(QString());
    menus.port->setObjectName(QStringLiteral("PortMenuBarMenu"));
    menus.port->addAction(portMenu.choosePort);
    menus.port->addAction(portMenu.openAgain);
    menus.port->addSeparator();
    menus.transferLog =
        entry(menus.port, window, QStringLiteral("TransferLogAction"), QKeySequence(Qt::CTRL | Qt::Key_J));

    menus.help = menuBar->addMenu(QString());
    menus.help->setObjectName(QStringLiteral("HelpMenu"));
    menus.language = menus.help->addMenu(QString());
    menus.language->setObjectName(QStringLiteral("LanguageMenu"));
    menus.help->addSeparator();
    menus.about = entry(menus.help, window, QStringLiteral("AboutAction"));
    retranslateMenus(menus);
    return menus;
}

void retranslateMenus(const MainMenus &menus)
{
    menus.file->setTitle(Texts::tr("&File"));
    menus.open->setText(Texts::tr("&Open..."));
    menus.save->setText(Texts::tr("&Save"));
    menus.saveAs->setText(Texts::tr("Save &As..."));
    menus.exportList->setText(Texts::tr("&Export list..."));
    menus.importList->setText(Texts::tr("&Import list..."));
    menus.exportSheet->setText(Texts::tr("Export shee&t as PDF..."));
    menus.resetToDefaults->setText(Texts::tr("&Reset to defaults..."));
    menus.exit->setText(Texts::tr("E&xit"));
    menus.port->setTitle(Texts::tr("&Port"));
    menus.transferLog->setText(Texts::tr("&Transfer log..."));
    menus.help->setTitle(Texts::tr("&Help"));
    menus.language->setTitle(Texts::tr("&Language"));
    menus.about->setText(Texts::tr("&About"));
}

}  // namespace ui
