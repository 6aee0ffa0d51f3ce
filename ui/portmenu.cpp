#include "ui/portmenu.h"

#include "ports/portinuse.h"
#include "ui/portsdialog.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

#include <memory>

namespace ui {

namespace {

// Qt hides shortcuts in context menus on some platforms unless an action asks for them to be
// visible.
QAction *windowAction(QWidget *window, const QString &name, const QKeySequence &key)
{
    auto *action = new QAction(window);
    action->setObjectName(name);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    window->addAction(action);
    return action;
}

}  // namespace

PortMenu::PortMenu(QComboBox *portList, ports::PortInUse &portInUse, QWidget *window)
    : QObject(window), portList_(portList), portInUse_(portInUse), window_(window)
{
    choosePort = windowAction(window, QStringLiteral("ChoosePortAction"), QKeySequence(Qt::CTRL | Qt::Key_L));
    openAgain = windowAction(window, QStringLiteral("OpenAgainAction"), QKeySequence(Qt::Key_F5));
    retranslate();
    connect(choosePort, &QAction::triggered, this, &PortMenu::showPorts);
    connect(openAgain, &QAction::triggered, this, [this] {
        portInUse_.open();
        emit reported([this] { return portInUse_.stateText(); });
    });

    // The combo box hands the menu key to its text field with the field's
    // standard menu, so both ask for this one instead.
    for (QWidget *widget : {static_cast<QWidget *>(portList), static_cast<QWidget *>(portList->lineEdit())}) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint &position) { show(widget, position); });
    }
}

void PortMenu::retranslate()
{
    choosePort->setText(tr("Serial ports..."));
    openAgain->setText(tr("Open again"));
}

void PortMenu::show(QWidget *over, const QPoint &position)
{
    // The caller owns the menu Qt creates, so it is built for each request and deleted on return.
    // The two port actions belong to the window and outlive it.
    const std::unique_ptr<QMenu> menu(portList_->lineEdit()->createStandardContextMenu());
    menu->setObjectName(QStringLiteral("PortMenu"));
    menu->addSeparator();
    menu->addAction(choosePort);
    menu->addAction(openAgain);
    menu->exec(over->mapToGlobal(position));
}

void PortMenu::showPorts()
{
    auto bind = [this](int entry, const QString &device, bool keepIfNotOpened) {
        const ports::PortInUse::BindResult result = portInUse_.bind(entry, device, keepIfNotOpened);
        emit reported([this, entry, device, result] { return portInUse_.bindingText(entry, device, result); });
        return result.reason;
    };
    // The entry selected in the list, or the one in use while none is.
    const int selected = portList_->currentIndex() + 1;
    PortsDialog dialog([this] { return portInUse_.presentPorts(); }, bind,
                       [this](int entry) { return portInUse_.deviceOf(entry); },
                       ports::PortBindings::isEntry(selected) ? selected : portInUse_.entry(), window_);
    dialog.exec();
}

}  // namespace ui
