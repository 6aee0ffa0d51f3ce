#include "ui/portsdialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QtTest>

class TestPortsDialog : public QObject {
    Q_OBJECT
private slots:
    void accessKeysLeadToOneControlEach();
};

// Two controls with the same access key share it: each press only moves the
// focus to the next of them, so Alt+D pressed again would leave the Device
// field for a button, and neither would be clicked.
void TestPortsDialog::accessKeysLeadToOneControlEach()
{
    const serial::PortInfo port{QStringLiteral("COM12"), QStringLiteral("\\\\.\\COM12"), {}, {}, {}, {}, {}, {}};
    ui::PortsDialog dialog([&] { return std::vector<serial::PortInfo>{port}; },
                           [](int, const QString &, bool) { return QString(); }, 1, nullptr);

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

QTEST_MAIN(TestPortsDialog)
#include "tst_portsdialog.moc"
