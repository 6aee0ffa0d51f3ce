#include "ui/portsdialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QScreen>
#include <QTreeWidget>
#include <QtTest>

#include <map>

class TestPortsDialog : public QObject {
    Q_OBJECT
private slots:
    void accessKeysLeadToOneControlEach();
    void opensOnTheBindingOfTheEntry();
    void longPathIsNamedByItsEnds();
};

// Two controls with the same access key share it: each press only moves the
// focus to the next of them, so Alt+D pressed again would leave the Device
// field for a button, and neither would be clicked.
void TestPortsDialog::accessKeysLeadToOneControlEach()
{
    const serial::PortInfo port{QStringLiteral("COM12"), QStringLiteral("\\\\.\\COM12"), {}, {}, {}, {}, {}, {}};
    ui::PortsDialog dialog([&] { return std::vector<serial::PortInfo>{port}; },
                           [](int, const QString &, bool) { return QString(); }, [](int) { return QString(); }, 1,
                           nullptr);

    QMap<QKeySequence, QStringList> controls;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        controls[QKeySequence::mnemonic(label->text())] << label->text();
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        controls[QKeySequence::mnemonic(button->text())] << button->text();
    controls.remove(QKeySequence());
    for (auto key = controls.cbegin(); key != controls.cend(); ++key)
        QVERIFY2(key->size() == 1, qPrintable(key->join(QStringLiteral(", "))));

    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *device = dialog.findChild<QLineEdit *>(QStringLiteral("DevicePath"));
    for (int press = 1; press <= 2; ++press) {
        QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);
        QVERIFY2(device->hasFocus(), qPrintable(QStringLiteral("press %1").arg(press)));
    }
}

// The dialog shows what the entry under "Bind to" opens now: its device in
// the field as it is bound, and its row current when the port is listed, so
// that Enter binds the entry to what it has.
void TestPortsDialog::opensOnTheBindingOfTheEntry()
{
    serial::PortInfo serialPort{QStringLiteral("ttyS0"), QStringLiteral("/dev/ttyS0"), {}, {}, {}, {}, {}, {}};
    serial::PortInfo adapter{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"), {}, {}, {}, {}, {}, {}};
    adapter.stableDevice = QStringLiteral("/dev/serial/by-id/usb-Velmora-if00-port0");
    const std::map<int, QString> bindings{
        {1, adapter.stableDevice}, {2, QStringLiteral("/dev/velmora-typed")}, {3, QStringLiteral("/dev/ttyS0")}};
    QList<QPair<int, QString>> bound;
    const auto lister = [&] { return std::vector<serial::PortInfo>{serialPort, adapter}; };
    const auto binder = [&](int entry, const QString &device, bool) {
        bound << qMakePair(entry, device);
        return QString();
    };
    const auto binding = [&](int entry) { return bindings.at(entry); };
    ui::PortsDialog dialog(lister, binder, binding, 1, nullptr);
    auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("PortList"));
    auto *device = dialog.findChild<QLineEdit *>(QStringLiteral("DevicePath"));
    auto *entry = dialog.findChild<QComboBox *>(QStringLiteral("BindEntry"));
    const auto currentPort = [&] { return list->currentItem() ? list->currentItem()->text(0) : QString(); };

    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(device->text(), adapter.stableDevice);
    QCOMPARE(currentPort(), QStringLiteral("ttyUSB0"));

    entry->setCurrentIndex(1);
    QCOMPARE(device->text(), QStringLiteral("/dev/velmora-typed"));
    QCOMPARE(currentPort(), QString());
    QCOMPARE(list->selectedItems().size(), 0);

    entry->setCurrentIndex(2);
    QCOMPARE(device->text(), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(currentPort(), QStringLiteral("ttyS0"));

    // Refresh keeps the field and finds its row again.
    dialog.refresh();
    QCOMPARE(device->text(), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(currentPort(), QStringLiteral("ttyS0"));

    // A row chosen by hand still fills the field.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(device->text(), adapter.stableDevice);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(bound, (QList<QPair<int, QString>>{{3, adapter.stableDevice}}));
}

// A refused path of thousands of characters is named by its ends, so that
// the reason stays in view and the dialog fits the screen.
void TestPortsDialog::longPathIsNamedByItsEnds()
{
    const QString reason = QStringLiteral("config.dat keeps at most 2047 characters of a device path");
    ui::PortsDialog dialog([] { return std::vector<serial::PortInfo>{}; },
                           [&](int, const QString &, bool) { return reason; }, [](int) { return QString(); }, 1,
                           nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *device = dialog.findChild<QLineEdit *>(QStringLiteral("DevicePath"));
    const QString path = QStringLiteral("/dev/") + QString(3000, QLatin1Char('x')) + QStringLiteral("/end");
    device->setText(path);
    QTest::keyClick(device, Qt::Key_Return);

    auto *message = dialog.findChild<QLabel *>(QStringLiteral("PortsDialogMessage"));
    QVERIFY(message->text().startsWith(QStringLiteral("/dev/xxx")));
    QVERIFY(message->text().contains(QStringLiteral("xxx\u2026xxx")));
    QVERIFY(message->text().endsWith(QStringLiteral("xxx/end was not bound: ") + reason));
    QVERIFY(message->text().size() < 200);
    QVERIFY(dialog.sizeHint().width() <= dialog.screen()->availableGeometry().width());
    QCOMPARE(device->text(), path);
}

QTEST_MAIN(TestPortsDialog)
#include "tst_portsdialog.moc"
