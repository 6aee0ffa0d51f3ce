/*
 * Drives MaskedCellEditor through synthetic key events and the clipboard, then compares what it
 * shows with the cell text it hands back. The two differ in empty positions: the display has an
 * underscore where the cell text has a space. The table-driven tests build a fresh editor for each
 * row, load a cell, select it and type. A signal spy on cellTextEdited runs alongside, so the
 * tests also pin down when an edit is announced and with what text.
 */
#include "ui/maskedit.h"

#include <QClipboard>
#include <QSignalSpy>
#include <QtTest>

namespace {

// QTest's own typing takes Latin-1 only; the editor must also see Turkish
// letters and characters it has to refuse.
void type(QWidget *widget, const QString &text)
{
    // sendEvent delivers synchronously, so the editor's state can be checked as soon as this
    // returns. The key code is Key_unknown, which leaves the event's text as the only clue to the
    // character.
    for (QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
    }
}

}  // namespace

// Each row opens an editor on a cell's text, selects everything as the grid
// does, and types a script: plain characters, or "<" for Backspace, ">" for
// Delete, "^" for Home and "$" for End.
class TestMaskEdit : public QObject {
    Q_OBJECT
private slots:
    void editing_data();
    void editing();
    void openingAloneChangesNothing();
    void loadedTextShownAsItIs();
    void refusedTypingKeepsTheCell_data();
    void refusedTypingKeepsTheCell();
    void cutAndPaste();
};

void TestMaskEdit::editing_data()
{
    // clang-format off
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("cellText");

    const QString name = QStringLiteral("CCCCCCCCCCC");
    const QString number = QStringLiteral("99999");
    QTest::newRow("typed name replaces selection") << name << "TURKSAT" << "HOT BIRD" << "HOT BIRD___" << "HOT BIRD   ";
    QTest::newRow("name stops at eleven") << name << "" << "ASTRA 19.2E EAST" << "ASTRA 19.2E" << "ASTRA 19.2E";
    QTest::newRow("Turkish letters taken") << name << "" << "T\u00dcRKSAT \u015e" << "T\u00dcRKSAT \u015e__"
                                           << "T\u00dcRKSAT \u015e  ";
    QTest::newRow("characters without a byte refused") << name << "" << "A\u4e2dB" << "AB_________"
                                                      << "AB         ";
    QTest::newRow("digits only") << number << "11919" << "12a-3" << "123__" << "123  ";
    QTest::newRow("five digits at most") << number << "" << "1234567" << "12345" << "12345";
    QTest::newRow("backspace at end") << number << "11919" << "$<" << "1191_" << "1191 ";
    // Home drops the selection, then two Deletes remove T and U. The remaining five letters move
    // left and six positions are left empty.
    QTest::newRow("delete closes the gap") << name << "TURKSAT" << "^>>" << "RKSAT______" << "RKSAT      ";
    QTest::newRow("typing overwrites") << name << "TURKSAT" << "^X" << "XURKSAT____" << "XURKSAT    ";
    QTest::newRow("emptied polarisation is a space") << "C" << "V" << "<" << "_" << " ";
    QTest::newRow("lower-case polarisation") << "C" << "V" << "h" << "h" << "h";
    const QString polarisation = QStringLiteral("[HV]");
    QTest::newRow("H or V: h shown as H") << polarisation << "V" << "h" << "H" << "H";
    QTest::newRow("H or V: v shown as V") << polarisation << "H" << "v" << "V" << "V";
    QTest::newRow("H or V: capitals taken") << polarisation << "V" << "H" << "H" << "H";
    // Backspace empties the position first, so each refused character meets an empty position and
    // only the final v fills it, as V.
    QTest::newRow("H or V: other characters refused") << polarisation << "V" << "<xL1 \u0131v" << "V" << "V";
    QTest::newRow("H or V: emptied is a space") << polarisation << "H" << "<" << "_" << " ";
    // 1, b and 2 fill the three positions, with b raised to B; c and 3 find no position left.
    QTest::newRow("set among other positions") << "9[AB]9" << "" << "1b2c3" << "1B2" << "1B2";
    QTest::newRow("four-digit symbol rate") << number << "24444" << "2750" << "2750_" << "2750 ";
    // The mask has eleven positions, which hold "A NAME OF T". Backspace after End empties the
    // last of them, and nothing beyond the eleventh character survives.
    QTest::newRow("long name cut when edited") << name << "A NAME OF TWENTY CHR" << "$<" << "A NAME OF _"
                                               << "A NAME OF  ";
    // clang-format on
}

void TestMaskEdit::editing()
{
    QFETCH(QString, mask);
    QFETCH(QString, cell);
    QFETCH(QString, script);
    QFETCH(QString, shown);
    QFETCH(QString, cellText);

    MaskedCellEditor editor(mask);
    editor.setCellText(cell);
    editor.selectAll();
    // Created after loading and selecting, so it records only what the script causes.
    QSignalSpy edits(&editor, &MaskedCellEditor::cellTextEdited);
    for (QChar step : script) {
        switch (step.unicode()) {
        case u'<': QTest::keyClick(&editor, Qt::Key_Backspace); break;
        case u'>': QTest::keyClick(&editor, Qt::Key_Delete); break;
        case u'^': QTest::keyClick(&editor, Qt::Key_Home); break;
        case u'$': QTest::keyClick(&editor, Qt::Key_End); break;
        default: type(&editor, QString(step)); break;
        }
    }
    QCOMPARE(editor.text(), shown);
    QCOMPARE(editor.cellText(), cellText);
    // A failed QVERIFY leaves the function, so last() below is not reached with an empty list.
    QVERIFY(!edits.isEmpty());
    QCOMPARE(edits.last().at(0).toString(), cellText);
}

void TestMaskEdit::openingAloneChangesNothing()
{
    MaskedCellEditor editor(QStringLiteral("CCCCCCCCCCC"));
    // Created before setCellText, unlike in editing(), so a signal sent by loading itself would
    // fail the count.
    QSignalSpy edits(&editor, &MaskedCellEditor::cellTextEdited);
    editor.setCellText(QStringLiteral("HOT BIRD"));
    editor.selectAll();
    QTest::keyClick(&editor, Qt::Key_End);
    QTest::keyClick(&editor, Qt::Key_Escape);
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);  // undo must not bypass the mask
    QCOMPARE(editor.text(), QStringLiteral("HOT BIRD___"));
    QCOMPARE(edits.count(), 0);
}

// The editor limits what is typed; it shows a cell's text as it stands.
void TestMaskEdit::loadedTextShownAsItIs()
{
    MaskedCellEditor editor(QStringLiteral("[HV]"));
    QSignalSpy edits(&editor, &MaskedCellEditor::cellTextEdited);
    // Typing h under this mask gives H, but loading keeps the lower-case letter.
    editor.setCellText(QStringLiteral("h"));
    QCOMPARE(editor.text(), QStringLiteral("h"));
    QCOMPARE(editor.cellText(), QStringLiteral("h"));
    QGuiApplication::clipboard()->setText(QStringLiteral("xv"));
    editor.selectAll();
    QTest::keySequence(&editor, QKeySequence::Paste);
    QCOMPARE(editor.cellText(), QStringLiteral("V"));
    // Loading adds no signal and the whole paste adds one, though x was dropped and v became V.
    QCOMPARE(edits.count(), 1);
}

void TestMaskEdit::refusedTypingKeepsTheCell_data()
{
    // clang-format off
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("typed");
    QTest::newRow("a letter for H or V") << "[HV]" << "V" << "x";
    // A space stands for an empty position in the cell text, yet it cannot be typed here.
    QTest::newRow("a space for H or V") << "[HV]" << "H" << " ";
    QTest::newRow("a letter for a digit") << "99999" << "11919" << "a";
    // clang-format on
}

// A key the mask refuses changes nothing, not even the selected text it
// would have replaced.
void TestMaskEdit::refusedTypingKeepsTheCell()
{
    QFETCH(QString, mask);
    QFETCH(QString, cell);
    QFETCH(QString, typed);

    MaskedCellEditor editor(mask);
    editor.setCellText(cell);
    editor.selectAll();
    QSignalSpy edits(&editor, &MaskedCellEditor::cellTextEdited);
    type(&editor, typed);
    QCOMPARE(editor.cellText(), cell);
    // The cells in these rows fill their masks, so the selected text equals the cell with no
    // underscores in it.
    QCOMPARE(editor.selectedText(), cell);
    QCOMPARE(edits.count(), 0);
}

void TestMaskEdit::cutAndPaste()
{
    MaskedCellEditor editor(QStringLiteral("99999"));
    editor.setCellText(QStringLiteral("11919"));
    QSignalSpy edits(&editor, &MaskedCellEditor::cellTextEdited);
    // Start 1, length 2 selects "19" in 11919; cutting it closes the gap and leaves 119.
    editor.setSelection(1, 2);
    QTest::keySequence(&editor, QKeySequence::Cut);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("19"));
    QCOMPARE(editor.cellText(), QStringLiteral("119  "));

    QGuiApplication::clipboard()->setText(QStringLiteral("7x8\n9"));
    // Position 3 is the first empty one: 7 and 8 fill the last two positions, x is skipped, and
    // the 9 after the line break has no room.
    editor.setCursorPosition(3);
    QTest::keySequence(&editor, QKeySequence::Paste);
    QCOMPARE(editor.text(), QStringLiteral("11978"));
    // One signal for the cut and one for the paste, however many characters each changed.
    QCOMPARE(edits.count(), 2);
}

// Supplies main() with the application object that widgets and the clipboard need, then runs the
// private slots, pairing each with its _data slot.
QTEST_MAIN(TestMaskEdit)
#include "tst_maskedit.moc"
