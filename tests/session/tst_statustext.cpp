// The words the window's status line and the console program share, in
// English and, from the program's own translations, in Turkish.

#include "session/statustext.h"

#include <QTranslator>
#include <QtTest>

using session::StallAdvice;

// The first two tests run with no translator installed and so expect the English source texts;
// sameWordsInTurkish installs one and removes it again.
class TestStatusText : public QObject {
    Q_OBJECT
private slots:
    void stallText_data();
    void stallText();
    void uploadWords();
    void sameWordsInTurkish();
};

// Every row is built from the same parts in the same order: slot, seconds, advice, then the
// damaged answers, which are left out when there are none.
void TestStatusText::stallText_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("damaged");
    QTest::addColumn<StallAdvice>("advice");
    QTest::addColumn<QString>("text");
    const QString check = QStringLiteral("check the cable and the meter");
    // The window's advice is the console's with the Send button added, since only the window has
    // one to press.
    const QString advice = check + QStringLiteral(", then press Send to start over");
    // clang-format off
    QTest::newRow("no damaged answers") << 12 << 2 << 0 << StallAdvice::OrSendAgain
        << QStringLiteral("sending slot 12 of 63: no answer from the meter for 2 s; ") + advice;
    // One damaged answer takes the singular, "1 damaged answer ignored". Slots count from 0, so
    // "of 63" names the last slot, not how many there are.
    QTest::newRow("one damaged answer") << 0 << 17 << 1 << StallAdvice::OrSendAgain
        << QStringLiteral("sending slot 0 of 63: no answer from the meter for 17 s; ") + advice +
               QStringLiteral("; 1 damaged answer ignored");
    // Long waits stay in seconds: 125 s, not minutes.
    QTest::newRow("three damaged answers") << 63 << 125 << 3 << StallAdvice::OrSendAgain
        << QStringLiteral("sending slot 63 of 63: no answer from the meter for 125 s; ") + advice +
               QStringLiteral("; 3 damaged answers ignored");
    QTest::newRow("the console's, no damaged answers") << 5 << 3 << 0 << StallAdvice::CheckTheLine
        << QStringLiteral("sending slot 5 of 63: no answer from the meter for 3 s; ") + check;
    QTest::newRow("the console's, two damaged answers") << 1 << 2 << 2 << StallAdvice::CheckTheLine
        << QStringLiteral("sending slot 1 of 63: no answer from the meter for 2 s; ") + check +
               QStringLiteral("; 2 damaged answers ignored");
    // clang-format on
}

void TestStatusText::stallText()
{
    QFETCH(int, slot);
    QFETCH(int, seconds);
    QFETCH(int, damaged);
    QFETCH(StallAdvice, advice);
    QFETCH(QString, text);
    // The braces fill Stall by position: slot, seconds, damaged. Being all ints, they could be
    // swapped without an error from the compiler; rows such as 63, 125, 3 would show it.
    QCOMPARE(session::stallText(engine::Stall{slot, seconds, damaged}, advice), text);
}

void TestStatusText::uploadWords()
{
    QCOMPARE(session::sendingSlotText(12), QStringLiteral("sending slot 12 of 63"));
    QCOMPARE(session::downloadCompleteText(), QStringLiteral("download complete"));
    // Both arguments are plain strings, so their places matter: the reason goes into the brackets
    // and the ports present go last.
    QCOMPARE(session::notOpenText(QStringLiteral("no such device"), QStringLiteral("present: COM3")),
             QStringLiteral("not open (no such device); nothing was sent; present: COM3"));
    // Here the port's state comes first and the reason last. The reason has a colon of its own and
    // is passed through as it is.
    QCOMPARE(session::refusedText(QStringLiteral("open at 9600 baud"), QStringLiteral("LNB2 low LOF: too big")),
             QStringLiteral("open at 9600 baud; nothing was sent: LNB2 low LOF: too big"));
}

// Each text keeps the translation it had before both programs took it from here.
void TestStatusText::sameWordsInTurkish()
{
    QTranslator turkish;
    QVERIFY(turkish.load(QStringLiteral(":/i18n/velmora_tr.qm")));
    QCoreApplication::installTranslator(&turkish);
    const engine::Stall stall{12, 2, 3};
    // All texts are made while the translator is installed and compared after it is removed, so a
    // failed comparison cannot skip the removal.
    const QString sendingSlot = session::sendingSlotText(12);
    const QString complete = session::downloadCompleteText();
    // "A" and "B" show where each argument lands in the Turkish sentence.
    const QString notOpen = session::notOpenText(QStringLiteral("A"), QStringLiteral("B"));
    const QString refused = session::refusedText(QStringLiteral("A"), QStringLiteral("B"));
    const QString windowStall = session::stallText(stall, StallAdvice::OrSendAgain);
    const QString consoleStall = session::stallText(stall, StallAdvice::CheckTheLine);
    QCoreApplication::removeTranslator(&turkish);

    // Turkish names the total before the slot, the reverse of the English, so the numbers cannot
    // simply be joined on in English order.
    QCOMPARE(sendingSlot, QStringLiteral("63 bloktan 12. gönderiliyor"));
    QCOMPARE(complete, QStringLiteral("yükleme tamamlandı"));
    QCOMPARE(notOpen, QStringLiteral("açık değil (A); hiçbir şey gönderilmedi; B"));
    QCOMPARE(refused, QStringLiteral("A; hiçbir şey gönderilmedi: B"));
    // The stall's 12, 2 and 3 all differ, so each can be told apart: slot 12, 2 seconds, 3 damaged
    // answers. The part about pressing Gönder is what the console's text below lacks.
    QCOMPARE(windowStall, QStringLiteral("63 bloktan 12. gönderiliyor: cihaz 2 sn'dir yanıt vermiyor; kabloyu ve "
                                         "cihazı kontrol edin, sonra baştan başlamak için Gönder'e basın; bozuk 3 "
                                         "yanıt yok sayıldı"));
    QCOMPARE(consoleStall, QStringLiteral("63 bloktan 12. gönderiliyor: cihaz 2 sn'dir yanıt vermiyor; kabloyu ve "
                                          "cihazı kontrol edin; bozuk 3 yanıt yok sayıldı"));
}

QTEST_GUILESS_MAIN(TestStatusText)
#include "tst_statustext.moc"
