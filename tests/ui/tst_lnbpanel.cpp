/*
 * Checks how ui::LnbPanel turns an engine::LnbSetting into widgets and back. showLnb() splits the
 * first number into low LOF and 22 kHz mode and ticks a preset box when the numbers match one.
 * collectNumbers() reads the fields in order, joins the mode to the low LOF again and throws
 * ui::FieldError at the first bad field; name() gives the name separately.
 * refuseWhatTheMeterCannotHold() then applies limits that concern the meter alone. Widgets are
 * found by names such as Lnb2_LLof, whose digit is the number given to the panel's constructor.
 */
#include "ui/lnbpanel.h"

#include "ui/fielderror.h"

#include "tests/support/turkishlocale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include <stdexcept>

// Lets an LnbSetting travel through the test data tables as a column of its own, for addColumn and
// QFETCH.
Q_DECLARE_METATYPE(engine::LnbSetting)

class TestLnbPanel : public QObject {
    Q_OBJECT
private slots:
    void showAndCollect_data();
    void showAndCollect();
    void collectStopsAtTheFirstBadField();
    void collectRefusesValuesTheMeterCannotHold_data();
    void collectRefusesValuesTheMeterCannotHold();
    void presetBoxesNameTheirValues();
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

    // The numbers alone decide: the setting comes in named KU, matches the values of MDU2 and
    // leaves with that name. The tone box shows AUTO although the word carries no tone bit, and
    // the collected word carries none either.
    QTest::newRow("preset MDU2 by its numbers")
        << engine::LnbSetting{"KU", 9550, 54321, 9925} << "Lnb2_Mdu2" << "AUTO"
        << engine::LnbSetting{"MDU2", 9550, 54321, 9925};
    QTest::newRow("22 kHz off") << engine::LnbSetting{"KU", 9750, 11700, 10600} << "" << "OFF"
                                << engine::LnbSetting{"KU", 9750, 11700, 10600};
    // The low LOF fills the lower 14 bits, so the mode bit simply adds to it: 9750 + 16384 =
    // 26134. For AUTO in the next row it is 9750 + 32768 = 42518.
    QTest::newRow("22 kHz on") << engine::LnbSetting{"KU", 9750 | 0x4000, 11700, 10600} << "" << "ON"
                               << engine::LnbSetting{"KU", 9750 | 0x4000, 11700, 10600};
    QTest::newRow("22 kHz auto") << engine::LnbSetting{"KU", 9750 | 0x8000, 11700, 10600} << "" << "AUTO"
                                 << engine::LnbSetting{"KU", 9750 | 0x8000, 11700, 10600};
    // This one does not come back as it went in: 0xC000 is 0x4000 and 0x8000 together, ON wins,
    // and collecting writes 0x4000 alone.
    QTest::newRow("both tone bits read as on") << engine::LnbSetting{"KU", 9750 | 0xC000, 11700, 10600} << "" << "ON"
                                               << engine::LnbSetting{"KU", 9750 | 0x4000, 11700, 10600};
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
    // Set before showLnb(), because showing a setting that matches a preset already calls it.
    panel.onPresetChosen = [&](const std::string &label) { presetName = label; };
    panel.showLnb(shown);

    for (int k = 1; k <= 4; ++k) {
        const QString box = QStringLiteral("Lnb2_Mdu%1").arg(k);
        // Checks all four boxes, so a second one ticked by mistake fails as well. With an empty
        // checkedBox none may be ticked.
        QCOMPARE(panel.findChild<QCheckBox *>(box)->isChecked(), box == checkedBox);
    }
    // The panel itself is never shown, so isVisible() would be false for every field. isHidden()
    // tells whether the field was hidden on its own account.
    QCOMPARE(panel.findChild<QLineEdit *>("Lnb2_LLof")->isHidden(), !checkedBox.isEmpty());
    QCOMPARE(panel.findChild<QComboBox *>("Lnb2_22Khz")->currentText(), tone);
    QCOMPARE(panel.findChild<QLineEdit *>("Lnb2_Name")->text(), QString::fromStdString(collected.Name));
    QCOMPARE(presetName, checkedBox.isEmpty() ? std::string() : collected.Name);

    engine::LnbSetting lnb;
    panel.collectNumbers(lnb);
    // collectNumbers() leaves the name alone, so it is fetched separately to complete the setting.
    lnb.Name = panel.name();
    QCOMPARE(lnb, collected);
}

void TestLnbPanel::collectStopsAtTheFirstBadField()
{
    ui::LnbPanel panel(3);
    panel.showLnb(engine::LnbSetting{"KU", 9750 | 0x4000, 11700, 10600});
    panel.findChild<QLineEdit *>("Lnb3_LLof")->setText(QStringLiteral("9751"));
    panel.findChild<QLineEdit *>("Lnb3_Sw")->setText(QStringLiteral("11 700"));

    // Start values unlike the panel's, so the comparison at the end shows which of them were
    // overwritten.
    engine::LnbSetting lnb{"OLD", 1, 2, 3};
    QString message;
    QString where;
    QString located;
    QWidget *field = nullptr;
    try {
        panel.collectNumbers(lnb);
    } catch (const ui::FieldError &failure) {
        message = QString::fromUtf8(failure.what());
        where = failure.where();
        located = failure.located();
        field = failure.place().widget;
    }
    // what() holds the bare message and where() the place; located() puts the two together with a
    // colon between.
    QCOMPARE(message, QStringLiteral("'11 700' is not a valid integer value"));
    QCOMPARE(where, QStringLiteral("LNB3 switch frequency"));
    QCOMPARE(located, QStringLiteral("LNB3 switch frequency: '11 700' is not a valid integer value"));
    QCOMPARE(field, panel.findChild<QLineEdit *>("Lnb3_Sw"));
    // The low LOF is stored as converted, before the 22 kHz mode joins it.
    QCOMPARE(lnb, (engine::LnbSetting{"OLD", 9751, 2, 3}));
}

void TestLnbPanel::collectRefusesValuesTheMeterCannotHold_data()
{
    // clang-format off
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("tone");
    QTest::addColumn<bool>("byCollect");  // refused by the collect, else only for the meter
    QTest::addColumn<QString>("refusal");  // empty: taken
    QTest::addColumn<engine::LnbSetting>("collected");  // what the LNB holds afterwards

    const engine::LnbSetting before{"OLD", 1, 2, 3};
    // 16383 is 0x3FFF, the 14 bits below the two mode bits. 20000 is 0x4E20: its bit 0x4000 is
    // already set, and its lower 14 bits, 0x0E20, are 3616.
    QTest::newRow("low LOF above 14 bits, 22 kHz off") << "Lnb2_LLof" << "20000" << 0 << true
        << "LNB2 low LOF 20000 is more than the meter holds (16383)" << before;
    // With ON the word would hold 20000 itself, which reads back as 3616 and ON.
    QTest::newRow("low LOF above 14 bits, 22 kHz on") << "Lnb2_LLof" << "20000" << 1 << true
        << "LNB2 low LOF 20000 is more than the meter holds (16383)" << before;
    QTest::newRow("negative low LOF") << "Lnb2_LLof" << "-1" << 2 << true
        << "LNB2 low LOF -1 is less than the meter holds (0)" << before;
    // The limit itself is taken: 16383 with the ON bit gives 32767, and neither check objects.
    QTest::newRow("largest low LOF, 22 kHz on") << "Lnb2_LLof" << "16383" << 1 << false << ""
        << engine::LnbSetting{"OLD", 16383 | 0x4000, 11700, 10600};
    // A file keeps these as typed; only the meter cannot hold them.
    QTest::newRow("switch frequency above 16 bits") << "Lnb2_Sw" << "99999" << 0 << false
        << "LNB2 switch frequency 99999 is more than the meter holds (65535)"
        << engine::LnbSetting{"OLD", 9750, 99999, 10600};
    QTest::newRow("negative switch frequency") << "Lnb2_Sw" << "-1" << 0 << false
        << "LNB2 switch frequency -1 is less than the meter holds (0)" << engine::LnbSetting{"OLD", 9750, -1, 10600};
    QTest::newRow("high LOF above 16 bits") << "Lnb2_HLof" << "70000" << 0 << false
        << "LNB2 high LOF 70000 is more than the meter holds (65535)" << engine::LnbSetting{"OLD", 9750, 11700, 70000};
    QTest::newRow("largest switch frequency and high LOF") << "Lnb2_HLof" << "65535" << 0 << false << ""
        << engine::LnbSetting{"OLD", 9750, 11700, 65535};
    // clang-format on
}

// A number whose slot would carry it changed is refused where it stands,
// naming the LNB, the field and the value: a low LOF, checked before the
// 22 kHz mode joins it, already by the collect, which it would otherwise
// leave as another number; a switch frequency or high LOF when asked for
// the meter.
void TestLnbPanel::collectRefusesValuesTheMeterCannotHold()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, tone);
    QFETCH(bool, byCollect);
    QFETCH(QString, refusal);
    QFETCH(engine::LnbSetting, collected);

    ui::LnbPanel panel(2);
    panel.showLnb(engine::LnbSetting{"KU", 9750, 11700, 10600});
    // The tone column is the index in this box: 0 is OFF, 1 is ON and 2 is AUTO.
    panel.findChild<QComboBox *>("Lnb2_22Khz")->setCurrentIndex(tone);
    panel.findChild<QLineEdit *>(field)->setText(typed);
    engine::LnbSetting lnb{"OLD", 1, 2, 3};
    bool collectFailed = false;
    QString message;
    QString located;
    QWidget *place = nullptr;
    try {
        // Raised before the call and lowered only once it has returned, so that after a throw it
        // tells which of the two steps refused the value.
        collectFailed = true;
        panel.collectNumbers(lnb);
        collectFailed = false;
        panel.refuseWhatTheMeterCannotHold();
    } catch (const ui::FieldError &failure) {
        message = QString::fromUtf8(failure.what());
        located = failure.located();
        place = failure.place().widget;
    }
    QCOMPARE(collectFailed, byCollect);
    QCOMPARE(message, refusal);
    // These messages name the LNB and the field themselves, so located() adds nothing to them,
    // unlike with a text that is not a number.
    QCOMPARE(located, refusal);
    QCOMPARE(place, refusal.isEmpty() ? nullptr : panel.findChild<QLineEdit *>(field));
    // When the collect refuses, the setting keeps all its old values, as the low LOF comes first.
    // When only the meter's check refuses, the typed number has already been stored.
    QCOMPARE(lnb, collected);
}

// A checked preset hides its fields; its box says what it sends.
void TestLnbPanel::presetBoxesNameTheirValues()
{
    ui::LnbPanel panel(3);
    // The first box is MDU5, not MDU1, so the number in a box's name is its position and not the
    // preset's. The list follows the positions, hence k - 1 below.
    const QStringList expected{
        QStringLiteral("MDU5: low LOF 12977, switch frequency 54321, high LOF 12647"),
        QStringLiteral("MDU2: low LOF 9550, switch frequency 54321, high LOF 9925"),
        QStringLiteral("MDU3: low LOF 12930, switch frequency 54321, high LOF 9830"),
        QStringLiteral("MDU4: low LOF 12650, switch frequency 54321, high LOF 13035"),
    };
    for (int k = 1; k <= 4; ++k)
        QCOMPARE(panel.findChild<QCheckBox *>(QStringLiteral("Lnb3_Mdu%1").arg(k))->toolTip(), expected.at(k - 1));
}

void TestLnbPanel::numbersUnderTurkishLocale_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("highLof");  // -1: not an integer
    QTest::newRow("digits") << "12188" << 12188;
    // A leading $ marks hexadecimal: 2F9C is 8192 + 3840 + 144 + 12 = 12188, the same number as in
    // the row above.
    QTest::newRow("hexadecimal") << "$2F9C" << 12188;
    // In Turkish writing this is 12188 with its thousands separator. It must be refused, and not
    // read as 12188 or as 12.
    QTest::newRow("a thousands separator") << "12.188" << -1;
    QTest::newRow("a decimal comma") << "12,5" << -1;
}

// Fields show and read numbers in plain digits whatever the user's locale.
void TestLnbPanel::numbersUnderTurkishLocale()
{
    QFETCH(QString, typed);
    QFETCH(int, highLof);
    const TurkishLocale turkish;
    // Shows that the Turkish locale is really in effect, for under a plain one the checks below
    // would pass without proving anything.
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
        // The name is compared with itself, which leaves it out of the check, since
        // collectNumbers() does not set it.
        QCOMPARE(lnb, (engine::LnbSetting{lnb.Name, 9550, 11950, highLof}));
    }
}

QTEST_MAIN(TestLnbPanel)
#include "tst_lnbpanel.moc"
