#include "settings/integer.h"
#include "settings/profilefile.h"
#include "testfiles.h"

#include <QtTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace settings;

class TestProfileFile : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void write_data();
    void write();
    void writeReplacesWholeFile();
    void writeKeepsPermissionsAndLinks();
};

void TestProfileFile::read_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("CR LF") << QByteArray("[A]\r\nK=1\r\nL=2\r\n") << QByteArray("A") << QByteArray("L") << true
                           << QByteArray("2");
    QTest::newRow("LF") << QByteArray("[A]\nK=1\nL=2\n") << QByteArray("A") << QByteArray("L") << true
                        << QByteArray("2");
    QTest::newRow("CR") << QByteArray("[A]\rK=1\rL=2\r") << QByteArray("A") << QByteArray("L") << true
                        << QByteArray("2");
    QTest::newRow("last line without break") << QByteArray("[A]\r\nK=1") << QByteArray("A") << QByteArray("K")
                                             << true << QByteArray("1");
    QTest::newRow("names without case") << QByteArray("[ComPort]\r\nport=3\r\n") << QByteArray("COMPORT")
                                        << QByteArray("PORT") << true << QByteArray("3");
    QTest::newRow("blanks dropped") << QByteArray(" \t[ A ] \r\n \t K \t= \t v w \t\r\n") << QByteArray("A")
                                    << QByteArray("K") << true << QByteArray("v w");
    QTest::newRow("double quotes dropped") << QByteArray("[A]\r\nK= \" v \" \r\n") << QByteArray("A")
                                           << QByteArray("K") << true << QByteArray(" v ");
    QTest::newRow("single quotes dropped") << QByteArray("[A]\r\nK='v'\r\n") << QByteArray("A") << QByteArray("K")
                                           << true << QByteArray("v");
    QTest::newRow("one pair of quotes only") << QByteArray("[A]\r\nK=\"\"v\"\"\r\n") << QByteArray("A")
                                             << QByteArray("K") << true << QByteArray("\"v\"");
    QTest::newRow("unmatched quotes kept") << QByteArray("[A]\r\nK=\"v'\r\n") << QByteArray("A") << QByteArray("K")
                                           << true << QByteArray("\"v'");
    QTest::newRow("lone quote kept") << QByteArray("[A]\r\nK=\"\r\n") << QByteArray("A") << QByteArray("K") << true
                                     << QByteArray("\"");
    QTest::newRow("equals inside value") << QByteArray("[A]\r\nK=a=b\r\n") << QByteArray("A") << QByteArray("K")
                                         << true << QByteArray("a=b");
    QTest::newRow("empty value") << QByteArray("[A]\r\nK=\r\n") << QByteArray("A") << QByteArray("K") << true
                                 << QByteArray("");
    QTest::newRow("comment skipped") << QByteArray("[A]\r\n ;K=1\r\nK=2\r\n") << QByteArray("A") << QByteArray("K")
                                     << true << QByteArray("2");
    QTest::newRow("comment is no key") << QByteArray("[A]\r\n;K=1\r\n") << QByteArray("A") << QByteArray("K")
                                       << false << QByteArray();
    QTest::newRow("line without equals ignored") << QByteArray("[A]\r\nK\r\n") << QByteArray("A") << QByteArray("K")
                                                 << false << QByteArray();
    QTest::newRow("section name ends at first bracket") << QByteArray("[A]B]\r\nK=1\r\n") << QByteArray("A")
                                                        << QByteArray("K") << true << QByteArray("1");
    QTest::newRow("first duplicate key wins") << QByteArray("[A]\r\nK=1\r\nk=2\r\n") << QByteArray("A")
                                              << QByteArray("K") << true << QByteArray("1");
    QTest::newRow("second copy of a section unread") << QByteArray("[A]\r\nK=1\r\n[B]\r\n[a]\r\nM=3\r\n")
                                                     << QByteArray("A") << QByteArray("M") << false << QByteArray();
    QTest::newRow("key of another section") << QByteArray("[A]\r\nK=1\r\n[B]\r\n") << QByteArray("B")
                                            << QByteArray("K") << false << QByteArray();
    QTest::newRow("key before any section") << QByteArray("K=1\r\n[A]\r\n") << QByteArray("A") << QByteArray("K")
                                            << false << QByteArray();
    QTest::newRow("missing section") << QByteArray("[A]\r\nK=1\r\n") << QByteArray("C") << QByteArray("K") << false
                                     << QByteArray();
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[A]\r\nK=1\r\n") << QByteArray("A")
                                     << QByteArray("K") << true << QByteArray("1");
    QTest::newRow("bytes kept as they are") << raw("[A]\r\nK=\xE7\0\xFF\r\n") << QByteArray("A")
                                            << QByteArray("K") << true << raw("\xE7\0\xFF");
    QTest::newRow("2047 characters seen") << "[A]\r\nK=" + QByteArray(2047, 'a') + "b\r\n" << QByteArray("A")
                                          << QByteArray("K") << true << QByteArray(2047, 'a');
}

void TestProfileFile::read()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(bool, found);
    QFETCH(QByteArray, value);

    QTemporaryDir folder;
    const QString path = folder.filePath("config.dat");
    QVERIFY(writeBytes(path, text));

    const std::optional<std::string> read = ProfileFile(toPath(path)).readString(section.toStdString(),
                                                                                 key.toStdString());
    QCOMPARE(read.has_value(), found);
    if (found)
        QCOMPARE(QByteArray::fromStdString(*read), value);
}

void TestProfileFile::write_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");

    // Every row sets key K of section A.
    QTest::newRow("first write creates the file") << false << QByteArray() << QByteArray("v")
                                                  << QByteArray("[A]\r\nK=v\r\n");
    QTest::newRow("rewritten where it stands") << true << QByteArray("; top\n[a]\nX=1\n  k = old  \n\n[B]\nK=2\n")
                                               << QByteArray("new")
                                               << QByteArray("; top\n[a]\nX=1\nk=new\n\n[B]\nK=2\n");
    QTest::newRow("last line rewritten without break") << true << QByteArray("[A]\r\nK=1") << QByteArray("2")
                                                       << QByteArray("[A]\r\nK=2");
    QTest::newRow("first of duplicate keys rewritten") << true << QByteArray("[A]\r\nK=1\r\nK=1\r\n")
                                                       << QByteArray("2") << QByteArray("[A]\r\nK=2\r\nK=1\r\n");
    QTest::newRow("only the first copy of a section") << true << QByteArray("[A]\r\nX=1\r\n[A]\r\nK=1\r\n")
                                                      << QByteArray("2")
                                                      << QByteArray("[A]\r\nX=1\r\nK=2\r\n[A]\r\nK=1\r\n");
    QTest::newRow("new key after the section's last key") << true << QByteArray("[A]\nX=1\n; note\n\n[B]\nY=2\n")
                                                          << QByteArray("v")
                                                          << QByteArray("[A]\nX=1\nK=v\r\n; note\n\n[B]\nY=2\n");
    QTest::newRow("new key in a section without keys") << true << QByteArray("[A]\n[B]\n") << QByteArray("v")
                                                       << QByteArray("[A]\nK=v\r\n[B]\n");
    QTest::newRow("new key after a last line without break") << true << QByteArray("[A]\nX=1") << QByteArray("v")
                                                             << QByteArray("[A]\nX=1\r\nK=v\r\n");
    QTest::newRow("new section at the end") << true << QByteArray("[B]\r\nY=1\r\n") << QByteArray("v")
                                            << QByteArray("[B]\r\nY=1\r\n[A]\r\nK=v\r\n");
    QTest::newRow("new section after a file without final break")
        << true << QByteArray("[B]\nY=1") << QByteArray("v") << QByteArray("[B]\nY=1\r\n[A]\r\nK=v\r\n");
    QTest::newRow("new section after a final CR") << true << QByteArray("[B]\rY=1\r") << QByteArray("v")
                                                  << QByteArray("[B]\rY=1\r[A]\r\nK=v\r\n");
    QTest::newRow("same value keeps the line") << true << QByteArray("[A]\n  K = \"v\"  \n") << QByteArray("v")
                                               << QByteArray("[A]\n  K = \"v\"  \n");
    // Quotes that keep a value's blanks or quotes survive a save of the
    // value they hold, so a load and save loses nothing.
    QTest::newRow("blank-ended value over its quoted spelling")
        << true << QByteArray("[A]\r\nK=\" v \"\r\n") << QByteArray(" v ") << QByteArray("[A]\r\nK=\" v \"\r\n");
    QTest::newRow("quoted value over its doubly quoted spelling")
        << true << QByteArray("[A]\r\nK=\"'v'\"\r\n") << QByteArray("'v'") << QByteArray("[A]\r\nK=\"'v'\"\r\n");
    QTest::newRow("blank-ended value over another value")
        << true << QByteArray("[A]\r\nK=w\r\n") << QByteArray(" v ") << QByteArray("[A]\r\nK= v \r\n");
    QTest::newRow("value cut at a line break") << true << QByteArray("[A]\r\nK=1\r\n")
                                               << QByteArray("a\r\n[B]\r\nY=1") << QByteArray("[A]\r\nK=a\r\n");
    QTest::newRow("value with equals") << true << QByteArray("[A]\r\n") << QByteArray("x=y")
                                       << QByteArray("[A]\r\nK=x=y\r\n");
    QTest::newRow("byte-order mark and odd bytes kept")
        << true << raw("\xEF\xBB\xBF[A]\r\nX=\0\xFF\r\nK=1\r\n") << QByteArray("\xE7")
        << raw("\xEF\xBB\xBF[A]\r\nX=\0\xFF\r\nK=\xE7\r\n");
}

void TestProfileFile::write()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);

    QTemporaryDir folder;
    const QString path = folder.filePath("config.dat");
    if (exists)
        QVERIFY(writeBytes(path, before));

    ProfileFile file(toPath(path));
    file.writeString("A", "K", value.toStdString());
    QCOMPARE(readBytes(path), after);
    QCOMPARE(folderEntries(folder.path()), QStringList{"config.dat"});
}

// A reader holding the old file keeps seeing all of it: the new text arrives
// as a new file, never by cutting the old one short.
void TestProfileFile::writeReplacesWholeFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("config.dat");
    const QByteArray before("[A]\r\nK=1\r\n");
    QVERIFY(writeBytes(path, before));
    QFile reader(path);
    QVERIFY(reader.open(QIODevice::ReadOnly));

    ProfileFile file(toPath(path));
    file.writeString("A", "K", "2");
    file.writeString("A", "L", "3");

    QCOMPARE(reader.readAll(), before);
    QCOMPARE(readBytes(path), QByteArray("[A]\r\nK=2\r\nL=3\r\n"));
    QCOMPARE(file.readString("A", "L"), std::optional<std::string>("3"));
}

void TestProfileFile::writeKeepsPermissionsAndLinks()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX permissions and links");
#else
    QTemporaryDir folder;
    const QString real = folder.filePath("real.dat");
    const QString link = folder.filePath("config.dat");
    QVERIFY(writeBytes(real, "[A]\r\nK=1\r\n"));
    QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    QVERIFY(QFile::link(real, link));

    ProfileFile(toPath(link)).writeString("A", "K", "2");

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readBytes(real), QByteArray("[A]\r\nK=2\r\n"));
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(real).constData(), &status), 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
    QCOMPARE(folderEntries(folder.path()), (QStringList{"config.dat", "real.dat"}));
#endif
}

QTEST_APPLESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
