#include "ui/menubar.h"

#include "ui/portmenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace ui {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ui::MainMenus", text);
}

QAction *entry(QMenu *menu, QWidget *window, const QString &text, const QString &name, const QKeySequence &key = {})
{
    auto *action = new QAction(text, window);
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
    menus.file = menuBar->addMenu(tr("&File"));
    menus.file->setObjectName(QStringLiteral("FileMenu"));
    menus.open = entry(menus.file, window, tr("&Open..."), QStringLiteral("OpenAction"), QKeySequence::Open);
    menus.save = entry(menus.file, window, tr("&Save"), QStringLiteral("SaveAction"), QKeySequence::Save);
    menus.saveAs = entry(menus.file, window, tr("Save &As..."), QStringLiteral("SaveAsAction"),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    menus.recentFilesEnd = menus.file->addSeparator();
    menus.resetToDefaults =
        entry(menus.file, window, tr("&Reset to defaults..."), QStringLiteral("ResetToDefaultsAction"));
    menus.file->addSeparator();
    menus.exit = entry(menus.file, window, tr("E&xit"), QStringLiteral("ExitAction"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    menus.port = menuBar->addMenu(tr("&Port"));
    menus.port->setObjectName(QStringLiteral("PortMenuBarMenu"));
    menus.port->addAction(portMenu.choosePort);
    menus.port->addAction(portMenu.openAgain);
    menus.port->addSeparator();
    menus.transferLog = entry(menus.port, window, tr("&Transfer log..."), QStringLiteral("TransferLogAction"),
                              QKeySequence(Qt::CTRL | Qt::Key_J));

    menus.help = menuBar->addMenu(tr("&Help"));
    menus.help->setObjectName(QStringLiteral("HelpMenu"));
    menus.about = entry(menus.help, window, tr("&About"), QStringLiteral("AboutAction"));
    return menus;
}

}  // namespace ui
