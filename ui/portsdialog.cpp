/*
 * Lets the user pick a serial port, or type a device path, and bind it to a COM entry. The device
 * field is the centre: choosing a row, changing the entry or asking for the default device writes
 * to it, and bindChosen reads it. Listing ports, binding and looking up a binding are done by
 * three functions given to the constructor. The rows of the list stand in the order of ports_,
 * which selectListedDevice relies on to match a path to its row.
 */
#include "ui/portsdialog.h"

#include "ports/portbindings.h"
#include "settings/configfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace ui {

namespace {

// The order must match the header labels and the texts given to each row in refresh. ColumnCount
// stays last, as it ends the loop that sizes the columns.
enum Column { Name, Device, Description, Manufacturer, SerialNumber, UsbId, ColumnCount };

// Empty unless both ids are known. Each is padded to four hexadecimal digits, so 0x403 and 0x6001
// give "0403:6001".
QString usbId(const serial::PortInfo &port)
{
    if (!port.vendorId || !port.productId)
        return {};
    return QStringLiteral("%1:%2")
        .arg(*port.vendorId, 4, 16, QLatin1Char('0'))
        .arg(*port.productId, 4, 16, QLatin1Char('0'));
}

// A path too long to read in a message is named by its ends, so that the
// reason after it stays in view and the dialog fits the screen.
QString named(const QString &device)
{
    // Up to 97 characters are shown whole; a longer path keeps its first and last 48 around an
    // ellipsis, which is 97 again.
    constexpr qsizetype kEnd = 48;
    if (device.size() <= 2 * kEnd + 1)
        return device;
    return device.left(kEnd) + QChar(0x2026) + device.right(kEnd);
}

QPushButton *button(QDialogButtonBox *box, const QString &text, const QString &name, QDialogButtonBox::ButtonRole role)
{
    QPushButton *pushButton = box->addButton(text, role);
    pushButton->setObjectName(name);
    // An auto-default button would become the default when focused and take Enter away from Bind.
    pushButton->setAutoDefault(false);
    return pushButton;
}

}  // namespace

PortsDialog::PortsDialog(Lister lister, Binder binder, Binding binding, int entry, QWidget *parent)
    : QDialog(parent), lister_(std::move(lister)), binder_(std::move(binder)), binding_(std::move(binding))
{
    setObjectName(QStringLiteral("PortsDialog"));
    setWindowTitle(tr("Serial ports"));

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("PortList"));
    list_->setHeaderLabels(
        {tr("Port"), tr("Device"), tr("Description"), tr("Manufacturer"), tr("Serial number"), tr("USB id")});
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setMinimumWidth(560);
    // The item is null when no row is current, and the field is then left as it is.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            device_->setText(item->data(Name, Qt::UserRole).toString());
    });
    // The first click has already made the row current and put its device in the field, which is
    // what bindChosen reads.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &PortsDialog::bindChosen);

    device_ = new QLineEdit(this);
    device_->setObjectName(QStringLiteral("DevicePath"));
    entry_ = new QComboBox(this);
    entry_->setObjectName(QStringLiteral("BindEntry"));
    for (int number = 1; number <= settings::kPortCount; ++number)
        entry_->addItem(QStringLiteral("COM%1").arg(number));
    // Entry 1 is index 0; an entry that isEntry refuses falls back to COM1. The signal is
    // connected after this, so the first choice does not run showBinding.
    entry_->setCurrentIndex(ports::PortBindings::isEntry(entry) ? entry - 1 : 0);
    // The dialog shows what the entry opens now, so that Enter alone changes nothing.
    connect(entry_, &QComboBox::currentIndexChanged, this, &PortsDialog::showBinding);
    keep_ = new QCheckBox(tr("&Keep the binding if the device does not open now"), this);
    keep_->setObjectName(QStringLiteral("KeepIfNotOpened"));
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("PortsDialogMessage"));
    message_->setWordWrap(true);
    // It names the device as typed, which is never read as markup.
    message_->setTextFormat(Qt::PlainText);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *form = new QFormLayout;
    form->addRow(tr("&Device:"), device_);
    form->addRow(tr("&Bind to:"), entry_);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *bind = button(buttons, tr("Bind"), QStringLiteral("BindButton"), QDialogButtonBox::AcceptRole);
    // Enter in the device field presses Bind.
    bind->setDefault(true);
    QPushButton *fallback =
        button(buttons, tr("De&fault device"), QStringLiteral("DefaultDeviceButton"), QDialogButtonBox::ResetRole);
    QPushButton *again = button(buttons, tr("&Refresh"), QStringLiteral("RefreshButton"), QDialogButtonBox::ActionRole);
    button(buttons, tr("Close"), QStringLiteral("CloseButton"), QDialogButtonBox::RejectRole);
    // Bind decides itself whether the dialog closes.
    disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
    connect(bind, &QPushButton::clicked, this, &PortsDialog::bindChosen);
    connect(fallback, &QPushButton::clicked, this, &PortsDialog::showDefaultDevice);
    connect(again, &QPushButton::clicked, this, &PortsDialog::refresh);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(form);
    layout->addWidget(keep_);
    layout->addWidget(message_);
    layout->addWidget(buttons);

    // Must come before refresh, which finds the row to select by the text of this field.
    device_->setText(binding_(entry_->currentIndex() + 1));
    refresh();
}

// Lists the ports anew, at the start and when Refresh is pressed, then selects the row that
// matches the device field and sets the focus and message by whether any port was found.
void PortsDialog::refresh()
{
    list_->clear();
    ports_ = lister_();
    for (const serial::PortInfo &port : ports_) {
        auto *item = new QTreeWidgetItem(
            list_, {port.name, port.device, port.description, port.manufacturer, port.serialNumber, usbId(port)});
        // The row carries the path to bind, which can differ from the one in the Device column;
        // the tooltip shows it.
        item->setData(Name, Qt::UserRole, port.deviceToBind());
        item->setToolTip(Device, port.deviceToBind());
    }
    for (int column = 0; column < ColumnCount; ++column)
        list_->resizeColumnToContents(column);
    selectListedDevice();
    if (list_->topLevelItemCount() > 0) {
        list_->setFocus();
        message_->clear();
    } else {
        device_->setFocus();
        message_->setText(tr("No serial port is present: type the device's path, or plug in the meter and press "
                             "Refresh."));
    }
}

// Shared by the Bind button and a double click. An empty reason from the binder means success and
// closes the dialog; otherwise it stays open with the reason and the user's input, ready for
// another try.
void PortsDialog::bindChosen()
{
    // Blanks around a typed or pasted path are not part of the device's name.
    const QString device = device_->text().trimmed();
    const QString reason = binder_(entry_->currentIndex() + 1, device, keep_->isChecked());
    if (reason.isEmpty()) {
        accept();
        return;
    }
    message_->setText(tr("%1 was not bound: %2").arg(named(device), reason));
}

// Follows a change of entry. The field is set first because the row is looked up by its text.
void PortsDialog::showBinding()
{
    device_->setText(binding_(entry_->currentIndex() + 1));
    selectListedDevice();
}

// Selects the first port that the path in the field would open, or no row when none matches. The
// match is left to isOpenedBy, so a port can be found by a path other than the one its row shows.
void PortsDialog::selectListedDevice()
{
    QTreeWidgetItem *listed = nullptr;
    for (std::size_t row = 0; row < ports_.size() && !listed; ++row) {
        if (ports_[row].isOpenedBy(device_->text()))
            listed = list_->topLevelItem(static_cast<int>(row));
    }
    // The row stands for the device; the field keeps the path as bound.
    const QSignalBlocker quiet(list_);
    list_->setCurrentItem(listed);
    if (!listed)
        list_->clearSelection();
}

// Changes just the field; nothing is bound until Bind is pressed.
void PortsDialog::showDefaultDevice()
{
    device_->setText(ports::PortBindings::defaultDevice(entry_->currentIndex() + 1));
}

}  // namespace ui
