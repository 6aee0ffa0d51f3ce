#pragma once

// The port list's menu: the standard entries of its text field, then the
// serial ports present and Open again. Their keys work anywhere in the
// window and are shown in the menu.

#include <QObject>

class QAction;
class QComboBox;
class QPoint;
class QWidget;

namespace ui {

class PortMenu : public QObject {
    Q_OBJECT
public:
    PortMenu(QComboBox *portList, QWidget *window);

    QAction *choosePort = nullptr;  // opens the list of ports present
    QAction *openAgain = nullptr;   // opens the port in use again

private:
    void show(QWidget *over, const QPoint &position);

    QComboBox *portList_;
};

}  // namespace ui
