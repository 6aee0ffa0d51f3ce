#pragma once

// The serial ports the system has now, and the binding of one of them, or of
// a device path typed by hand, to an entry of the port list.

#include "serial/portinfo.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace ui {

class PortsDialog : public QDialog {
    Q_OBJECT
public:
    using Lister = std::function<std::vector<serial::PortInfo>()>;
    // Binds device to entry (1 to 8); returns why it did not, or nothing
    // when it did.
    using Binder = std::function<QString(int entry, const QString &device, bool keepIfNotOpened)>;
    // The device an entry (1 to 8) is bound to now.
    using Binding = std::function<QString(int entry)>;

    // entry is the entry offered to bind to; the dialog opens on its binding.
    PortsDialog(Lister lister, Binder binder, Binding binding, int entry, QWidget *parent);

    // Reads the ports present again.
    void refresh();

private:
    void bindChosen();
    void showDefaultDevice();
    // Puts the binding of the entry under "Bind to" into the Device field.
    void showBinding();
    // Makes the row of the port the Device field opens current, or none when
    // it is not listed, leaving the field as it is.
    void selectListedDevice();

    Lister lister_;
    Binder binder_;
    Binding binding_;
    std::vector<serial::PortInfo> ports_;
    QTreeWidget *list_ = nullptr;
    QLineEdit *device_ = nullptr;
    QComboBox *entry_ = nullptr;
    QCheckBox *keep_ = nullptr;
    QLabel *message_ = nullptr;
};

}  // namespace ui
