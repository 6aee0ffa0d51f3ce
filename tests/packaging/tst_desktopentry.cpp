// The Linux desktop entry and the icon it names: the entry in the tree is
// valid, and the script that installs it for the user writes a valid entry
// whose Exec starts the given program, whatever its path holds, with the
// icon in every size the entry's theme lookup asks for.

#include <QtTest>

namespace {

constexpr int kTimeoutMs = 30000;
const QString kSourceDir = QStringLiteral(SOURCE_DIR);

// desktop-file-validate's complaints, empty when the entry is valid.
QString validationErrors(const QString &entry)
{
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    if (!validate.waitForFinished(kTimeoutMs))
        return QStringLiteral("desktop-file-validate did not run: ") + validate.errorString();
    const QString output = QString::fromUtf8(validate.readAll());
    return validate.exitCode() == 0 && !output.contains(QLatin1String("error")) ? QString()
                                                                                : output + QLatin1String(" ");
}

// The value of key in the entry's [Desktop Entry] group, with the file's own
// escapes (\\, \s, \n, \t, \r) undone.
QString entryValue(const QString &entry, const QString &key)
{
    QFile file(entry);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString prefix = key + QLatin1Char('=');
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(prefix))
            continue;
        QString value;
        for (qsizetype i = prefix.size(); i < line.size(); ++i) {
            if (line[i] == QLatin1Char('\\') && i + 1 < line.size()) {
                const QChar next = line[++i];
                value += next == QLatin1Char('s')   ? QChar(' ')
                         : next == QLatin1Char('n') ? QChar('\n')
                         : next == QLatin1Char('t') ? QChar('\t')
                         : next == QLatin1Char('r') ? QChar('\r')
                                                    : next;
            } else {
                value += line[i];
            }
        }
        return value;
    }
    return {};
}

// The arguments of an Exec value: words split at blanks, a double-quoted
// word taken whole with \", \`, \$ and \\ standing for the character.
QStringList execArguments(const QString &exec)
{
    QStringList arguments;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == QLatin1Char('"')) {
            inWord = true;
            for (++i; i < exec.size() && exec[i] != QLatin1Char('"'); ++i) {
                if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size())
                    ++i;
                word += exec[i];
            }
        } else if (c == QLatin1Char(' ')) {
            if (inWord)
                arguments << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        arguments << word;
    return arguments;
}

}  // namespace

class TestDesktopEntry : public QObject {
    Q_OBJECT
private slots:
    void entryInTheTreeIsValid();
    void installedEntryStartsTheProgram_data();
    void installedEntryStartsTheProgram();
};

void TestDesktopEntry::entryInTheTreeIsValid()
{
    const QString entry = kSourceDir + QStringLiteral("/packaging/linux/velmora-downloader.desktop");
    QVERIFY2(validationErrors(entry).isEmpty(), qPrintable(validationErrors(entry)));
    QCOMPARE(entryValue(entry, QStringLiteral("Icon")), QStringLiteral("velmora-downloader"));
    QCOMPARE(entryValue(entry, QStringLiteral("Name")), QStringLiteral("Velmora Downloader"));
}

void TestDesktopEntry::installedEntryStartsTheProgram_data()
{
    // clang-format off
    QTest::addColumn<QString>("folderName");
    QTest::newRow("a plain folder") << QStringLiteral("programs");
    QTest::newRow("blanks, quotes, a dollar and backslashes")
        << QStringLiteral("my \"meter\" $HOME `x` back\\slash  two blanks");
    // clang-format on
}

void TestDesktopEntry::installedEntryStartsTheProgram()
{
    QFETCH(QString, folderName);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // A stand-in program that writes where it was started from, so that the
    // entry's Exec is proved by running it.
    const QString folder = home.filePath(folderName);
    QVERIFY(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/velmora-downloader");
    {
        QFile stub(program);
        QVERIFY(stub.open(QIODevice::WriteOnly));
        stub.write("#!/bin/sh\nprintf '%s' \"$0\" >\"$STARTED_AS\"\n");
    }
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QString data = home.filePath(QStringLiteral("data"));
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    install.setProcessEnvironment(environment);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral("bash"), {kSourceDir + QStringLiteral("/scripts/install-desktop-entry.sh"), program});
    QVERIFY(install.waitForFinished(kTimeoutMs));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());

    const QString entry = data + QStringLiteral("/applications/velmora-downloader.desktop");
    QVERIFY2(validationErrors(entry).isEmpty(), qPrintable(validationErrors(entry)));
    const QStringList arguments = execArguments(entryValue(entry, QStringLiteral("Exec")));
    QCOMPARE(arguments, QStringList{program});

    QProcess started;
    environment.insert(QStringLiteral("STARTED_AS"), home.filePath(QStringLiteral("started")));
    started.setProcessEnvironment(environment);
    started.start(arguments.first(), arguments.mid(1));
    QVERIFY(started.waitForFinished(kTimeoutMs));
    QFile startedAs(home.filePath(QStringLiteral("started")));
    QVERIFY(startedAs.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(startedAs.readAll()), program);

    for (const int size : {16, 24, 32, 48, 256}) {
        const QString icon = data + QStringLiteral("/icons/hicolor/%1x%1/apps/velmora-downloader.png").arg(size);
        const QImage image(icon);
        QVERIFY2(!image.isNull(), qPrintable(icon));
        QCOMPARE(image.size(), QSize(size, size));
    }
}

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
