/*
 * Drives one LNB panel without a window or a serial port: each test hands it a setting through
 * showLnb, looks up its child widgets by object name, and reads the result back with
 * collectNumbers. The number given to the constructor becomes the prefix of those names, so panel
 * 2 owns "Lnb2_LLof". The low LOF also carries the 22 kHz mode in its two top bits, 0x4000 for on
 * and 0x8000 for auto, which is why many expectations are written as a frequency ORed with a bit.
 */
#include "ui/lnbpanel.h"

#include "tests/support/turkishlocale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include <stdexcept>

Q_DECLARE_METATYPE(engine::LnbSetting)

class TestLnbPanel : public QObject {
    Q_OBJECT
private slots:
    void showAndCollect_data();
    void showAndCollect();
    void collectStopsAtTheFirstBadField();
    void numbersUnderTurkishLocale_data();
    void numbersUnderTurkishLocale();
};

void TestLnbPanel::showAndCollect_data()
{
    // clang-format off
    QTest::addColumn<engine::LnbSetting>("shown");
    QTest::addColumn<QString>("checkedBox");  // empty: the value fields show
    QTest::addColumn<QString>("tone");
    QTest::addColumn<engine::LnbSetting>("collected");

    // All three numbers must match for a preset, and its label then replaces the loaded name. The
    // tone list reads AUTO here, yet the collected low LOF stays 9550 with no mode bit added.
    QTest::newRow("preset MDU2 by its numbers")
        << engine::LnbSetting{"KU", 9550, 54321, 9925} << "Lnb2_Mdu2" << "AUTO"
        << engine::LnbSetting{"MDU2", 9550, 54321, 9925};
    QTest::newRow("22 kHz off") << engine::LnbSetting{"KU", 9750, 11700, 10600} << "" << "OFF"
                                << engine::LnbSetting{"KU", 9750, 11700, 10600};
    QTest::newRow("22 kHz on") << engine::LnbSetting{"KU", 9750 | 0x4000, 11700, 10600} << "" << "ON"
                               << engine::LnbSetting{"KU", 9750 | 0x4000, 11700, 10600};
    QTest::newRow("22 kHz auto") << engine::LnbSetting{"KU", 9750 | 0x8000, 11700, 10600} << "" << "AUTO"
                                 << engine::LnbSetting{"KU", 9750 | 0x8000, 11700, 10600};
    // The one tone row that does not round-trip: 58902 (9750 | 0xC000) comes back as 26134 (9750 |
    // 0x4000), because the on bit wins and the auto bit is dropped.
    QTest::newRow("both tone bits read as on") << engine::LnbSetting{"KU", 9750 | 0xC000, 11700, 10600} << "" << "ON"
                                               << engine::LnbSetting{"KU", 9750 | 0x4000, 11700, 10600};
    // These numbers also share two of MDU2's three values, so a looser match would tick a box
    // here.
    QTest::newRow("a name longer than typing allows")
        << engine::LnbSetting{"LONGNAME9", 9550, 11700, 9925} << "" << "OFF"
        << engine::LnbSetting{"LONGNAME9", 9550, 11700, 9925};
    // clang-format on
}

void TestLnbPanel::showAndCollect()
{
    QFETCH(engine::LnbSetting, shown);
    QFETCH(QString, checkedBox);
    QFETCH(QString, tone);
    QFETCH(engine::LnbSetting, collected);

    ui::LnbPanel panel(2);
    std::string presetName;
    // Set before showLnb, since recognising a preset while loading already calls it.
    panel.onPresetChosen = [&](const std::string &label) { presetName = label; };
    panel.showLnb(shown);

    for (int k = 1; k <= 4; ++k) {
        const QString box = QStringLiteral("Lnb2_Mdu%1").arg(k);
        QCOMPARE(panel.findChild<QCheckBox *>(box)->isChecked(), box == checkedBox);
    }
    // The panel is never shown, so isVisible() would be false for every child; isHidden() tells
    // whether the field itself was hidden.
    QCOMPARE(panel.findChild<QLineEdit *>("Lnb2_LLof")->isHidden(), !checkedBox.isEmpty());
    QCOMPARE(panel.findChild<QComboBox *>("Lnb2_22Khz")->currentText(), tone);
    QCOMPARE(panel.findChild<QLineEdit *>("Lnb2_Name")->text(), QString::fromStdString(collected.Name));
    QCOMPARE(presetName, checkedBox.isEmpty() ? std::string() : collected.Name);

    engine::LnbSetting lnb;
    panel.collectNumbers(lnb);
    lnb.Name = panel.name();
    QCOMPARE(lnb, collected);
}

void TestLnbPanel::collectStopsAtTheFirstBadField()
{
    ui::LnbPanel panel(3);
    panel.showLnb(engine::LnbSetting{"KU", 9750 | 0x4000, 11700, 10600});
    panel.findChild<QLineEdit *>("Lnb3_LLof")->setText(QStringLiteral("9751"));
    panel.findChild<QLineEdit *>("Lnb3_Sw")->setText(QStringLiteral("11 700"));

    // Distinct starting values reveal which members were written before the exception: a 3 left in
    // the high LOF shows that collecting stopped at the switch field.
    engine::LnbSetting lnb{"OLD", 1, 2, 3};
    QString message;
    try {
        panel.collectNumbers(lnb);
    } catch (const std::runtime_error &failure) {
        message = QString::fromUtf8(failure.what());
    }
    QCOMPARE(message, QStringLiteral("'11 700' is not a valid integer value"));
    // The low LOF is stored as converted, before the 22 kHz mode joins it.
    QCOMPARE(lnb, (engine::LnbSetting{"OLD", 9751, 2, 3}));
}

void TestLnbPanel::numbersUnderTurkishLocale_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("highLof");  // -1: not an integer
    QTest::newRow("digits") << "12188" << 12188;
    QTest::newRow("hexadecimal") << "$2F9C" << 12188;
    // Turkish notation reads this as 12188, so a locale-aware conversion would wrongly accept it.
    QTest::newRow("a thousands separator") << "12.188" << -1;
    QTest::newRow("a decimal comma") << "12,5" << -1;
}

// Fields show and read numbers in plain digits whatever the user's locale.
void TestLnbPanel::numbersUnderTurkishLocale()
{
    QFETCH(QString, typed);
    QFETCH(int, highLof);
    const TurkishLocale turkish;
    // Proves the Turkish locale is in force; without it the checks below could pass under any
    // locale.
    QCOMPARE(QLocale().toString(10600), QStringLiteral("10.600"));

    ui::LnbPanel panel(2);
    panel.showLnb(engine::LnbSetting{"KU", 9550, 11950, 10750});
    QCOMPARE(panel.findChild<QLineEdit *>("Lnb2_LLof")->text(), QStringLiteral("9550"));
    QCOMPARE(panel.findChild<QLineEdit *>("Lnb2_Sw")->text(), QStringLiteral("11950"));
    QCOMPARE(panel.findChild<QLineEdit *>("Lnb2_HLof")->text(), QStringLiteral("10750"));

    panel.findChild<QLineEdit *>("Lnb2_HLof")->setText(typed);
    engine::LnbSetting lnb;
    QString message;
    try {
        panel.collectNumbers(lnb);
    } catch (const std::runtime_error &failure) {
        message = QString::fromUtf8(failure.what());
    }
    if (highLof < 0) {
        QCOMPARE(message, QStringLiteral("'%1' is not a valid integer value").arg(typed));
    } else {
        QCOMPARE(message, QString());
        // Passing lnb.Name back in leaves the name out of the comparison. The outer parentheses
        // keep the macro from splitting its arguments at the commas inside the braces.
        QCOMPARE(lnb, (engine::LnbSetting{lnb.Name, 9550, 11950, highLof}));
    }
}

QTEST_MAIN(TestLnbPanel)
#include "tst_lnbpanel.moc"
