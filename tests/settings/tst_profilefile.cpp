#include "settings/error.h"
#include "settings/profilefile.h"
#include "testfiles.h"

#ifdef SAVE_CHILD_PATH
#include "savevariants.h"
#include "settings/configfile.h"
#endif

#include <QtTest>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

#include <functional>

using namespace settings;

namespace {

// A file as Notepad saves it as "Unicode": UTF-16 LE with its byte-order mark.
QByteArray utf16(const QString &text)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar character : text) {
        bytes.append(static_cast<char>(character.unicode() & 0xFF));
        bytes.append(static_cast<char>(character.unicode() >> 8));
    }
    return bytes;
}

QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

}  // namespace

class TestProfileFile : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void write_data();
    void write();
    void writeReplacesWholeFile();
    void keptTextFollowsTheFileOnDisk_data();
    void keptTextFollowsTheFileOnDisk();
    void changeWithinTheTimesResolution_data();
    void changeWithinTheTimesResolution();
    void writeKeepsPermissionsAndLinks_data();
    void writeKeepsPermissionsAndLinks();
    void otherThanRegularFilesAreNotRead_data();
    void otherThanRegularFilesAreNotRead();
    void leftoverTemporaryFiles_data();
    void leftoverTemporaryFiles();
    void saveWhereTheFileCannotBeReplaced_data();
    void saveWhereTheFileCannotBeReplaced();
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
    // Read in the program's code page; what it cannot hold reads as '?'.
    QTest::newRow("UTF-16") << utf16(QStringLiteral("[A]\r\nK=T\u00DCRK\u015EAT \u20AC\r\n")) << QByteArray("A")
                            << QByteArray("K") << true << QByteArray("T\xDCRK\xDE" "AT \x80");
    QTest::newRow("UTF-16 outside the code page") << utf16(QStringLiteral("[a]\nk=\u8A2D\u5B9A \U0001F4E1\n"))
                                                   << QByteArray("A") << QByteArray("K") << true
                                                   << QByteArray("?? ??");
    QTest::newRow("UTF-16 unassigned byte as its control") << utf16(QStringLiteral("[A]\rK=\u0081\r"))
                                                            << QByteArray("A") << QByteArray("K") << true
                                                            << QByteArray("\x81");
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
    QTest::newRow("new key in a section of CR lines") << true << QByteArray("[A]\rX=1\r[B]\rY=2\r")
                                                      << QByteArray("v")
                                                      << QByteArray("[A]\rX=1\rK=v\r\n[B]\rY=2\r");
    // A file in UTF-16 stays in UTF-16, and the lines the program does not
    // change keep what the code page cannot hold.
    QTest::newRow("UTF-16 rewritten where it stands")
        << true << utf16(QStringLiteral("; \u8A2D\u5B9A\r\n[A]\r\nK=1\r\n[B]\r\nK=2\r\n")) << QByteArray("\xDE\x80")
        << utf16(QStringLiteral("; \u8A2D\u5B9A\r\n[A]\r\nK=\u015E\u20AC\r\n[B]\r\nK=2\r\n"));
    QTest::newRow("UTF-16 new key and new section")
        << true << utf16(QStringLiteral("[B]\r\nY=\u8A2D")) << QByteArray("v")
        << utf16(QStringLiteral("[B]\r\nY=\u8A2D\r\n[A]\r\nK=v\r\n"));
    QTest::newRow("UTF-16 same value keeps the line")
        << true << utf16(QStringLiteral("[A]\r\nK = \"v\"\r\n")) << QByteArray("v")
        << utf16(QStringLiteral("[A]\r\nK = \"v\"\r\n"));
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

// Between two keys the text read is used again only while the file on disk
// is the one it came from: a change made meanwhile by anyone else is kept.
void TestProfileFile::keptTextFollowsTheFileOnDisk_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("replaced by another file of the same size and time") << "replaced";
    QTest::newRow("rewritten where it is, same size, another time") << "rewritten";
    QTest::newRow("grown") << "grown";
}

void TestProfileFile::keptTextFollowsTheFileOnDisk()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX file times");
#else
    QFETCH(QString, change);

    QTemporaryDir folder;
    const QString path = folder.filePath("config.dat");
    QVERIFY(writeBytes(path, "[A]\r\nK=1\r\n"));
    ProfileFile file(toPath(path));
    file.writeString("A", "K", "2");
    QCOMPARE(readBytes(path), QByteArray("[A]\r\nK=2\r\n"));

    const QByteArray name = QFile::encodeName(path);
    struct stat written {};
    QCOMPARE(::stat(name.constData(), &written), 0);
    if (change == "grown") {
        QVERIFY(writeBytes(path, "[A]\r\nK=2\r\nX=9\r\n"));
    } else if (change == "rewritten") {
        QVERIFY(writeBytes(path, "[A]\r\nX=9\r\n"));
        const timespec times[2] = {written.st_atim, {written.st_mtim.tv_sec + 1, written.st_mtim.tv_nsec}};
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
    } else {
        const QString other = folder.filePath("other.dat");
        QVERIFY(writeBytes(other, "[A]\r\nX=9\r\n"));
        const timespec times[2] = {written.st_atim, written.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0), 0);
        QCOMPARE(::rename(QFile::encodeName(other).constData(), name.constData()), 0);
    }

    file.writeString("A", "L", "3");
    const QByteArray expected = change == "grown" ? QByteArray("[A]\r\nK=2\r\nX=9\r\nL=3\r\n")
                                                  : QByteArray("[A]\r\nX=9\r\nL=3\r\n");
    QCOMPARE(readBytes(path), expected);
    QCOMPARE(file.readString("A", "X"), std::optional<std::string>("9"));
#endif
}

void TestProfileFile::changeWithinTheTimesResolution_data()
{
    QTest::addColumn<QString>("fileSystem");  // "ext4" or "whole seconds set"
    QTest::addColumn<bool>("afterWrite");     // the change follows a key written, else the read

    QTest::newRow("after the read, times set to whole seconds") << "whole seconds set" << false;
    QTest::newRow("after the read, ext4 with 128-byte inodes") << "ext4" << false;
    QTest::newRow("after a key written, ext4 with 128-byte inodes") << "ext4" << true;
}

// A file system that keeps whole seconds gives a change of the same size,
// made within the second of the last read or write, the time the file had:
// the text in hand is read again all the same, and the change is kept.
// ext4 made with 128-byte inodes keeps whole seconds; it is made in an image
// and mounted in a mount namespace of this test's own.
void TestProfileFile::changeWithinTheTimesResolution()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX file times and mounts; the Windows checks cover Windows");
#else
    QFETCH(QString, fileSystem);
    QFETCH(bool, afterWrite);

    QTemporaryDir folder;
    QString where = folder.path();
    const auto unmount = qScopeGuard([&] {
        if (where != folder.path())
            ::umount2(QFile::encodeName(where).constData(), MNT_DETACH);
    });
    if (fileSystem == "ext4") {
        if (::geteuid() != 0)
            QSKIP("mounting a file system needs root");
        static const bool ownNamespace = ::unshare(CLONE_NEWNS) == 0 &&
                                         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!ownNamespace)
            QSKIP("no mount namespace of the test's own");
        const QString image = folder.filePath("ext4.img");
        QFile imageFile(image);
        QVERIFY(imageFile.open(QIODevice::WriteOnly) && imageFile.resize(8 * 1024 * 1024));
        imageFile.close();
        QVERIFY(QDir(folder.path()).mkdir("mounted"));
        QProcess make;
        make.start(QStringLiteral("mkfs.ext4"), {"-q", "-F", "-I", "128", image});
        if (!make.waitForFinished() || make.exitCode() != 0)
            QSKIP("mkfs.ext4 could not make the file system");
        if (QProcess::execute(QStringLiteral("mount"), {"-o", "loop", image, folder.filePath("mounted")}) != 0)
            QSKIP("the image could not be mounted through a loop device");
        where = folder.filePath("mounted");
    }
    const QString path = where + "/config.dat";
    const QByteArray name = QFile::encodeName(path);

    // All that follows falls within one second.
    timespec now {};
    QCOMPARE(::clock_gettime(CLOCK_REALTIME, &now), 0);
    QTest::qSleep(static_cast<int>((1000000000 - now.tv_nsec) / 1000000) + 20);
    QCOMPARE(::clock_gettime(CLOCK_REALTIME, &now), 0);
    QVERIFY(writeBytes(path, "[A]\r\nK=1\r\nX=1\r\n"));
    const timespec wholeSecond[2] = {{now.tv_sec, 0}, {now.tv_sec, 0}};
    if (fileSystem == "whole seconds set")
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), wholeSecond, 0), 0);

    ProfileFile file(toPath(path));
    QByteArray expected = "[A]\r\nK=1\r\nX=9\r\nL=3\r\n";
    if (afterWrite) {
        file.writeString("A", "K", "2");
        expected.replace("K=1", "K=2");
    }
    struct stat before {};
    QCOMPARE(::stat(name.constData(), &before), 0);
    QCOMPARE(before.st_mtim.tv_nsec, 0L);

    // Another program changes the file where it is, to the same size.
    QVERIFY(writeBytes(path, readBytes(path).replace("X=1", "X=9")));
    if (fileSystem == "whole seconds set")
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), wholeSecond, 0), 0);
    struct stat after {};
    QCOMPARE(::stat(name.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    file.writeString("A", "L", "3");
    QCOMPARE(readBytes(path), expected);
    QCOMPARE(file.readString("A", "X"), std::optional<std::string>("9"));
#endif
}

void TestProfileFile::writeKeepsPermissionsAndLinks_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("linkTarget");  // as the link holds it
    QTest::addColumn<QString>("realFile");    // where the file really is, under the folder

    QTest::newRow("link to a file") << true << "real.dat" << "real.dat";
    QTest::newRow("link to a file not there yet") << false << "real.dat" << "real.dat";
    QTest::newRow("link to a link to a file not there yet") << false << "second.lnk" << "real.dat";
    QTest::newRow("link to a file not there yet in another folder") << false << "elsewhere/real.dat"
                                                                     << "elsewhere/real.dat";
}

// A file reached through a link is written where it really is, created there
// when it is not there yet, and the link stays.
void TestProfileFile::writeKeepsPermissionsAndLinks()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX permissions and links");
#else
    QFETCH(bool, exists);
    QFETCH(QString, linkTarget);
    QFETCH(QString, realFile);

    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir("elsewhere"));
    const QString real = folder.filePath(realFile);
    const QString link = folder.filePath("config.dat");
    if (exists) {
        QVERIFY(writeBytes(real, "[A]\r\nK=1\r\n"));
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    }
    QCOMPARE(::symlink(QFile::encodeName(linkTarget).constData(), QFile::encodeName(link).constData()), 0);
    if (linkTarget == "second.lnk")
        QCOMPARE(::symlink("real.dat", QFile::encodeName(folder.filePath("second.lnk")).constData()), 0);
    const QStringList entries = folderEntries(folder.path());

    ProfileFile(toPath(link)).writeString("A", "K", "2");

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readBytes(real), QByteArray("[A]\r\nK=2\r\n"));
    if (exists) {
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(real).constData(), &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0640));
    }
    QStringList expected = entries;
    if (!exists && !realFile.contains('/'))
        expected << realFile;
    expected.sort();
    QCOMPARE(folderEntries(folder.path()), expected);
    QCOMPARE(folderEntries(folder.filePath("elsewhere")),
             realFile.contains('/') ? QStringList{"real.dat"} : QStringList{});
#endif
}

void TestProfileFile::otherThanRegularFilesAreNotRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a link to /dev/zero") << "device";
    QTest::newRow("a folder") << "folder";
}

// Only a regular file is read: a pipe would block the program for ever and
// a device never ends. Nothing is read from them and nothing written to them.
void TestProfileFile::otherThanRegularFilesAreNotRead()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX pipes and devices");
#else
    QFETCH(QString, kind);

    QTemporaryDir folder;
    const QString path = folder.filePath("config.dat");
    const QByteArray name = QFile::encodeName(path);
    if (kind == "pipe")
        QCOMPARE(::mkfifo(name.constData(), 0666), 0);
    else if (kind == "device")
        QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
    else
        QVERIFY(QDir(folder.path()).mkdir("config.dat"));

    ProfileFile file(toPath(path));
    QCOMPARE(file.readString("A", "K"), std::nullopt);
    QCOMPARE(errorOf([&] { file.writeString("A", "K", "1"); }), "Unable to write to " + path);
    QCOMPARE(folderEntries(folder.path()), QStringList{"config.dat"});
    struct stat status {};
    QCOMPARE(::lstat(name.constData(), &status), 0);
    QVERIFY(kind != "pipe" || S_ISFIFO(status.st_mode));
    QVERIFY(kind != "device" || S_ISLNK(status.st_mode));
#endif
}

void TestProfileFile::leftoverTemporaryFiles_data()
{
    QTest::addColumn<QString>("process");  // ended, running or locked
    QTest::addColumn<QString>("pattern");  // %1 stands for the process number
    QTest::addColumn<bool>("removed");

    QTest::newRow("of a save whose process has ended") << "ended" << ".config.dat.tmp%1-0" << true;
    QTest::newRow("of a save whose process still runs") << "running" << ".config.dat.tmp%1-0" << false;
    // A process in another PID namespace has a number that means nothing
    // here; the lock it holds on the file it writes says that it runs.
    QTest::newRow("of an ended process number, locked by a running save") << "locked" << ".config.dat.tmp%1-7"
                                                                            << false;
    QTest::newRow("of another file") << "ended" << ".config.bak.tmp%1-0" << false;
    QTest::newRow("without the leading dot") << "ended" << "config.dat.tmp%1-0" << false;
    QTest::newRow("without a number after the process") << "ended" << ".config.dat.tmp%1-" << false;
    QTest::newRow("with letters for the process") << "ended" << ".config.dat.tmpx%1-0" << false;
}

// A save removes the temporary files that killed saves left beside the file,
// and never one that a save still running is writing.
void TestProfileFile::leftoverTemporaryFiles()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX process numbers; the Windows checks cover Windows");
#else
    QFETCH(QString, process);
    QFETCH(QString, pattern);
    QFETCH(bool, removed);

    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(other.waitForStarted());
    const qint64 otherPid = other.processId();
    if (process != "running") {
        other.kill();
        QVERIFY(other.waitForFinished());
    }

    QTemporaryDir folder;
    const QString path = folder.filePath("config.dat");
    QVERIFY(writeBytes(path, "[A]\r\nK=1\r\n"));
    const QString leftover = pattern.arg(otherPid);
    QVERIFY(writeBytes(folder.filePath(leftover), "[A]\r\nK=0\r\n"));
    int lock = -1;
    if (process == "locked") {
        lock = ::open(QFile::encodeName(folder.filePath(leftover)).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(lock >= 0);
        QCOMPARE(::flock(lock, LOCK_EX), 0);
    }

    ProfileFile(toPath(path)).writeString("A", "K", "2");
    if (lock >= 0)
        ::close(lock);

    QCOMPARE(readBytes(path), QByteArray("[A]\r\nK=2\r\n"));
    QStringList expected{"config.dat"};
    if (!removed)
        expected << leftover;
    expected.sort();
    QCOMPARE(folderEntries(folder.path()), expected);
    other.kill();
    other.waitForFinished();
#endif
}

void TestProfileFile::saveWhereTheFileCannotBeReplaced_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<bool>("inPlace");

    QTest::newRow("another user's config.dat, writable for all, in a sticky shared folder")
        << "sticky" << true << true;
    QTest::newRow("config.dat a bind mount") << "bind mount" << true << true;
    QTest::newRow("another group member's config.dat in a group-writable folder") << "group, other owner" << true
                                                                                   << true;
    QTest::newRow("the user's config.dat in a group other than the user's own") << "group, own file" << true
                                                                                 << false;
    QTest::newRow("a folder the user may write but not read") << "write-only folder" << true << false;
    // The write in place needs a rollback copy in the user's cache folder.
    QTest::newRow("a folder the user may not write, and no cache folder for the rollback copy")
        << "no cache" << false << true;
}

// Where config.dat cannot be replaced, or its replacement would change who
// may read it, the file is written in place when it opens for writing;
// its owner, group and permissions stay as they were either way. Runs a
// whole save as another user, which only root can set up.
void TestProfileFile::saveWhereTheFileCannotBeReplaced()
{
#ifndef SAVE_CHILD_PATH
    QSKIP("POSIX users and mounts");
#else
    QFETCH(QString, place);
    QFETCH(bool, saves);
    QFETCH(bool, inPlace);
    if (::geteuid() != 0)
        QSKIP("saving as other users needs root");
    constexpr uid_t kUser = 4001, kOwner = 4002;
    constexpr gid_t kStaff = 4003;

    QTemporaryDir root;
    QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    const QString folder = root.filePath("app"), cache = root.filePath("cache");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(cache));
    const QString path = folder + "/config.dat";
    settings::Save(toPath(path), savevariants::port(0), savevariants::config(0));
    const QByteArray before = readBytes(path);
    const auto own = [](const QString &file, uid_t user, gid_t group, mode_t mode) {
        const QByteArray name = QFile::encodeName(file);
        return ::chown(name.constData(), user, group) == 0 && ::chmod(name.constData(), mode) == 0;
    };
    QVERIFY(own(cache, kUser, kUser, 0700));

    // Who saves: the user, in their own group and maybe the staff group,
    // or root; and under what.
    QStringList groups{"--clear-groups"};
    QStringList wrapper;
    const QString source = root.filePath("mounted.dat");
    bool asRoot = false;
    if (place == "sticky") {
        QVERIFY(own(path, kOwner, kOwner, 0666));
        QVERIFY(own(folder, 0, 0, 01777));
    } else if (place == "bind mount") {
        // The mount lives in a namespace of the save's own; the file
        // mounted there is the one that is written.
        QVERIFY(writeBytes(source, before));
        QVERIFY(writeBytes(path, "[COMPORT]\r\nPORT=7\r\n"));
        wrapper = QStringList{"unshare", "--mount", "--", "sh", "-c", "mount --bind \"$1\" \"$2\" && exec \"$0\" \"$2\" 1",
                              QStringLiteral(SAVE_CHILD_PATH), source, path};
        asRoot = true;
    } else if (place.startsWith("group")) {
        QVERIFY(own(path, place == "group, own file" ? kUser : kOwner, kStaff, 0660));
        QVERIFY(own(folder, 0, kStaff, 0770));
        groups = QStringList{QStringLiteral("--groups=%1").arg(kStaff)};
    } else if (place == "write-only folder") {
        QVERIFY(own(path, kUser, kUser, 0644));
        QVERIFY(own(folder, 0, 0, 0733));
    } else {
        QVERIFY(own(path, kUser, kUser, 0644));
        QVERIFY(own(folder, 0, 0, 0755));
        QVERIFY(own(cache, 0, 0, 0755));
    }
    const QString written = place == "bind mount" ? source : path;
    struct stat old {};
    QCOMPARE(::stat(QFile::encodeName(written).constData(), &old), 0);
    const QByteArray mountPoint = readBytes(path);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CACHE_HOME", cache);
    child.setProcessEnvironment(environment);
    if (asRoot) {
        child.start(wrapper.first(), wrapper.mid(1));
    } else {
        child.start("setpriv", QStringList{QStringLiteral("--reuid=%1").arg(kUser), QStringLiteral("--regid=%1").arg(kUser)}
                                   + groups + QStringList{"--", QStringLiteral(SAVE_CHILD_PATH), path, "1"});
    }
    QVERIFY(child.waitForFinished(30000));
    const QString message = QString::fromUtf8(child.readAllStandardError()).trimmed();

    if (saves) {
        QVERIFY2(child.exitCode() == 0, qPrintable(message));
        const settings::LoadedSettings loaded = settings::Load(toPath(written));
        QVERIFY(savevariants::fieldsInSaveOrder(loaded.portIndex, loaded.config) ==
                savevariants::fieldsInSaveOrder(savevariants::port(1), savevariants::config(1)));
    } else {
        QCOMPARE(child.exitCode(), 1);
        QCOMPARE(message, "Unable to write to " + path);
        QCOMPARE(readBytes(written), before);
    }
    struct stat now {};
    QCOMPARE(::stat(QFile::encodeName(written).constData(), &now), 0);
    QCOMPARE(now.st_uid, old.st_uid);
    QCOMPARE(now.st_gid, old.st_gid);
    QCOMPARE(now.st_mode, old.st_mode);
    QCOMPARE(now.st_ino == old.st_ino, inPlace);
    if (place == "bind mount")
        QCOMPARE(readBytes(path), mountPoint);
    QCOMPARE(folderEntries(folder), QStringList{"config.dat"});
    QCOMPARE(folderEntries(cache + "/velmora-downloader"), QStringList());
#endif
}

QTEST_APPLESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
