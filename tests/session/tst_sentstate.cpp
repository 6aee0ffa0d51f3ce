// What the status line adds of edits the meter has not got, decided alone:
// each row a run of what happens to a Send and to what the window shows.

#include "session/sentstate.h"

#include <QtTest>

using Unsent = session::SentState::Unsent;

// The steps of a row, one letter each:
//   P a Send pressed (a refused one stops here), S its upload starts,
//   C it completes while the window shows what it sent, c while it shows other,
//   L it ends with its line,
//   u the window shows other than what was sent while an upload runs, U it shows what was sent again,
//   e the same while no upload runs, E shows what was sent again.

class TestSentState : public QObject {
    Q_OBJECT
private slots:
    void decisions_data();
    void decisions();
    void noComparisonWhileNothingIsWatched();
    void sameAsSent_data();
    void sameAsSent();
};

void TestSentState::decisions_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<bool>>("said");  // whether each step of u U e E changed the note
    QTest::addColumn<Unsent>("unsent");

    // clang-format off
    QTest::newRow("nothing sent yet, an edit")            << "e"       << QList<bool>{false}       << Unsent::Nothing;
    QTest::newRow("an edit during the upload")            << "PSu"     << QList<bool>{true}        << Unsent::ChangedDuringUpload;
    QTest::newRow("said once, not at each edit")          << "PSuu"    << QList<bool>{true, false} << Unsent::ChangedDuringUpload;
    QTest::newRow("undone during the upload")             << "PSuU"    << QList<bool>{true, true}  << Unsent::Nothing;
    QTest::newRow("during, then completed")               << "PSuc"    << QList<bool>{true}        << Unsent::ChangedDuringUpload;
    QTest::newRow("during, completed, then undone")       << "PSucE"   << QList<bool>{true, true}  << Unsent::Nothing;
    QTest::newRow("undone, then a new edit is since")     << "PSucEe"  << QList<bool>{true, true, true} << Unsent::ChangedSince;
    QTest::newRow("completed, then an edit")              << "PSCe"    << QList<bool>{true}        << Unsent::ChangedSince;
    QTest::newRow("completed, edited and undone")         << "PSCeE"   << QList<bool>{true, true}  << Unsent::Nothing;
    QTest::newRow("completed showing other: since")       << "PSc"     << QList<bool>{}            << Unsent::ChangedSince;
    QTest::newRow("the next Send takes the edits")        << "PSCeP"   << QList<bool>{true}        << Unsent::Nothing;
    QTest::newRow("a refused Send: nothing more watched") << "PSCePe"  << QList<bool>{true, false} << Unsent::Nothing;
    QTest::newRow("the next upload takes the during")     << "PSuPS"   << QList<bool>{true}        << Unsent::Nothing;
    QTest::newRow("ended with its line")                  << "PSuL"    << QList<bool>{true}        << Unsent::Nothing;
    QTest::newRow("after its line, edits are not noted")  << "PSuLe"   << QList<bool>{true, false} << Unsent::Nothing;
    // clang-format on
}

void TestSentState::decisions()
{
    QFETCH(QString, steps);
    QFETCH(QList<bool>, said);
    QFETCH(Unsent, unsent);

    session::SentState state;
    bool uploading = false;
    QList<bool> told;
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'P': state.sendPressed(); break;
        case 'S':
            state.uploadStarted();
            uploading = true;
            break;
        case 'C':
        case 'c':
            uploading = false;
            state.uploadCompleted(step == u'C');
            break;
        case 'L':
            uploading = false;
            state.uploadEndedWithItsLine();
            break;
        case 'u':
        case 'U':
        case 'e':
        case 'E': told << state.noteShown(uploading, step.isUpper()); break;
        default: QFAIL("unknown step");
        }
    }
    QCOMPARE(told, said);
    QCOMPARE(state.unsent(), unsent);
}

// The window compares what it shows only while the answer can change the note.
void TestSentState::noComparisonWhileNothingIsWatched()
{
    session::SentState state;
    QVERIFY(!state.watching(false));
    QVERIFY(state.watching(true));
    state.sendPressed();
    state.uploadStarted();
    QVERIFY(!state.watching(false));
    state.uploadCompleted(true);
    QVERIFY(state.watching(false));
    state.sendPressed();
    QVERIFY(!state.watching(false));
}

void TestSentState::sameAsSent_data()
{
    QTest::addColumn<engine::Configuration>("shown");
    QTest::addColumn<bool>("same");
    const engine::Configuration sent;
    QTest::newRow("the same") << sent << true;
    engine::Configuration name = sent;
    name.satNames[8] = "HOTBIRD";
    QTest::newRow("a name") << name << false;
    engine::Configuration frequency = sent;
    frequency.tpTable[8][4].Frequency += 1;
    QTest::newRow("a frequency") << frequency << false;
    engine::Configuration polarisation = sent;
    polarisation.tpTable[1][1].Polarisation = "H";
    QTest::newRow("a polarisation") << polarisation << false;
    engine::Configuration lnb4 = sent;
    lnb4.lnbs[4].HighLof = 10750;
    QTest::newRow("LNB 4") << lnb4 << false;
    engine::Configuration lnb2Name = sent;
    lnb2Name.lnbs[2].Name = "QUAD";
    QTest::newRow("LNB 2's name") << lnb2Name << false;
    engine::Configuration lnb1 = sent;
    lnb1.lnbs[1].Name = "FIXED";
    QTest::newRow("LNB 1, which is fixed") << lnb1 << true;
}

void TestSentState::sameAsSent()
{
    QFETCH(engine::Configuration, shown);
    QFETCH(bool, same);
    QCOMPARE(session::SentState::sameAsSent(shown, engine::Configuration()), same);
}

QTEST_GUILESS_MAIN(TestSentState)
#include "tst_sentstate.moc"
