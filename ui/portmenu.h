#pragma once

// The port list's menu and what its entries do: the standard entries of its
// text field, then the serial ports present, where the user binds one to an
// entry, and Open again. Their keys work anywhere in the window and are
// shown in the menu.

#include "ui/words.h"

#include <QObject>
#include <QString>

class QAction;
class QComboBox;
class QPoint;
class QWidget;

namespace ports {
class PortInUse;
}

namespace ui {

class PortMenu : public QObject {
    Q_OBJECT
public:
    PortMenu(QComboBox *portList, ports::PortInUse &portInUse, QWidget *window);

    QAction *choosePort = nullptr;  // opens the list of ports present
    QAction *openAgain = nullptr;   // opens the port in use again

    // Names the actions again in the language in effect.
    void retranslate();

signals:
    // What became of the port in use, or of a binding, for the status line.
    void reported(const ui::Words &what);

private:
    void show(QWidget *over, const QPoint &position);
    void showPorts();

    QComboBox *portList_;
    ports::PortInUse &portInUse_;
    QWidget *window_;
};

}  // namespace ui
