#pragma once

// One installation of the Windows package: the zip unpacked into a folder of
// its own on C: of the test's Wine prefix (or the folder the installer put
// the program in), its config.dat, a virtual meter behind a COM port, and
// velmora-downloader.exe started from there as Explorer starts it. The
// window says what it says the way a Windows user copies it: select and
// Ctrl+C. The console program velmora-cli.exe beside it runs as a script
// runs it, with no display and its output on pipes.

#include "tests/support/programsession.h"
#include "tests/windows-package/wineprefix.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdint>
#include <map>
#include <optional>

class WineSession : public ProgramSession {
public:
    static constexpr int kTimeoutMs = 60000;

    // What a run of the console program left: its exit code and what it
    // wrote to each pipe.
    struct ConsoleRun {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        QByteArray shown() const
        {
            return "exit " + QByteArray::number(exitCode) + "\n--- stdout:\n" + out + "\n--- stderr:\n" + err;
        }
    };

    // meterLink is where the COM port the meter is behind leads.
    WineSession(Desktop &desktop, WinePrefix &prefix, const QString &meterLink)
        : WineSession(desktop, prefix, meterLink, QString())
    {
    }
    // A session of the program installed in installedFolder, a Windows path
    // on C:, in place of one unpacked from the zip.
    WineSession(Desktop &desktop, WinePrefix &prefix, const QString &meterLink, const QString &installedFolder)
        : ProgramSession(desktop, kTimeoutMs, QStringLiteral("VELMORA DOWNLOADER Ver\\.2\\.1 \\(08/07/2013\\)$")),
          prefix_(prefix), meterLink_(meterLink)
    {
        static int count = 0;
        name_ = QStringLiteral("install-%1").arg(++count);
        windowsFolder_ = installedFolder.isEmpty() ? QStringLiteral("C:\\%1\\velmora-downloader").arg(name_)
                                                   : installedFolder;
    }
    ~WineSession() override { stop(); }

    // The unpacked or installed folder, as Linux and as the program see it.
    QString folder() const override { return prefix_.unixPath(windowsFolder_); }
    QString windowsFolder() const { return windowsFolder_; }
    QString imagePath() const override { return prefix_.driveC() + u'/' + name_ + QStringLiteral("-meter.bin"); }
    QString outputPath() const override { return prefix_.driveC() + u'/' + name_ + QStringLiteral("-output.txt"); }

    // A variable the program is started with, besides the prefix's own:
    // Wine takes the user's locale from LANG, as Windows from its settings.
    void setEnvironment(const QString &name, const QString &value) { extraEnvironment_[name] = value; }

    bool unpack()
    {
        QProcess unzip;
        unzip.setProcessChannelMode(QProcess::MergedChannels);
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral(PACKAGE_ZIP), QStringLiteral("-d"),
                                              prefix_.driveC() + u'/' + name_});
        if (!unzip.waitForFinished(kTimeoutMs) || unzip.exitCode() != 0)
            return fail(QStringLiteral("the package did not unpack: %1").arg(QString::fromLocal8Bit(unzip.readAll())));
        return QFile::exists(folder() + QStringLiteral("/velmora-downloader.exe")) ||
               fail(QStringLiteral("the package holds no velmora-downloader/velmora-downloader.exe"));
    }

    // Starts the program as Explorer would, by its Windows path, and waits
    // for its window; returns how long that took.
    std::optional<qint64> start()
    {
        QElapsedTimer clock;
        clock.start();
        QProcessEnvironment environment = prefix_.environment();
        for (const auto &[name, value] : extraEnvironment_)
            environment.insert(name, value);
        program_.setProcessEnvironment(environment);
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.setStandardOutputFile(outputPath());
        endsWithTheTest(program_);
        program_.start(QStringLiteral("wine"), {windowsFolder() + QStringLiteral("\\velmora-downloader.exe")});
        if (!program_.waitForStarted(kTimeoutMs)) {
            fail(QStringLiteral("wine did not start: %1").arg(program_.errorString()));
            return std::nullopt;
        }
        if (!waitForMainWindow())
            return std::nullopt;
        return clock.elapsed();
    }

    // Runs velmora-cli.exe from the unpacked folder by its Windows path with
    // no display, as over SSH or from a scheduled task, its standard output
    // and error each on a pipe of its own.
    ConsoleRun runConsole(const QStringList &arguments)
    {
        QProcessEnvironment environment = prefix_.environment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        for (const auto &[name, value] : extraEnvironment_)
            environment.insert(name, value);
        QProcess console;
        console.setProcessEnvironment(environment);
        endsWithTheTest(console);
        console.start(QStringLiteral("wine"),
                      QStringList{windowsFolder() + QStringLiteral("\\velmora-cli.exe")} + arguments);
        ConsoleRun ran;
        if (!console.waitForFinished(kTimeoutMs)) {
            ran.err = "(did not end within the time)";
            return ran;
        }
        ran.exitCode = console.exitStatus() == QProcess::NormalExit ? console.exitCode() : -2;
        ran.out = console.readAllStandardOutput();
        ran.err = console.readAllStandardError();
        return ran;
    }

    // A click on a transponder cell, Enter to open its editor, the text
    // in place of the value, Enter to close it.
    bool typeIntoTransponderCell(int column, int row, const QString &text)
    {
        return clickTransponderCell(column, row) && key(QStringLiteral("Return")) && type(text) &&
               key(QStringLiteral("Return"));
    }

    // Copies the status line as a user does: a click into it, Ctrl+A, Ctrl+C.
    std::optional<QString> copyStatusLine(double scale = 1.0)
    {
        if (!clickAt(layout::kStatusLineMiddle, scale))
            return std::nullopt;
        return copyField();
    }

    // Copies the text of the field the keys go to: Ctrl+A, Ctrl+C.
    std::optional<QString> copyField()
    {
        if (!emptyClipboard() || !key(QStringLiteral("ctrl+a")) || !key(QStringLiteral("ctrl+c")))
            return std::nullopt;
        return copied();
    }

    // Copies an error box's title and text with Ctrl+C, as Windows offers.
    std::optional<QString> copyBox(std::uint32_t box)
    {
        if (!emptyClipboard())
            return std::nullopt;
        if (!desktop_.keyInWindow(box, QStringLiteral("ctrl+c"))) {
            fail(QStringLiteral("xdotool could not press Ctrl+C in the box"));
            return std::nullopt;
        }
        return copied();
    }

    // Waits until the status line reads as expected; its text then.
    std::optional<QString> waitForStatus(const QString &part, double scale = 1.0)
    {
        QDeadlineTimer deadline(kTimeoutMs);
        QString last = QStringLiteral("(nothing could be copied)");
        do {
            if (const std::optional<QString> text = copyStatusLine(scale)) {
                last = *text;
                if (last.contains(part))
                    return last;
            }
            QThread::msleep(200);
        } while (!deadline.hasExpired());
        fail(QStringLiteral("the status line never said \"%1\"; it says \"%2\"").arg(part, last));
        return std::nullopt;
    }

protected:
    // Wine's windows carry the process of the Windows program, not of wine,
    // so the titles alone tell them apart; one program runs at a time.
    std::optional<qint64> windowOwner() const override { return std::nullopt; }

    // The meter's port leads to where the meter puts its link.
    QStringList meterOptions() const override { return {QStringLiteral("--link"), meterLink_}; }

private:
    // Windows keeps the clipboard's content after the program that copied
    // it has ended, and Wine hands it to X; the clipboard is emptied before
    // each copy, so that the same text copied again shows as a new copy.
    bool emptyClipboard()
    {
        return desktop_.clearSelection("CLIPBOARD") || fail(QStringLiteral("the clipboard could not be emptied"));
    }

    // What Wine has handed to X's clipboard once the program copied.
    std::optional<QString> copied()
    {
        const std::optional<QByteArray> text = desktop_.selectionText("CLIPBOARD", 10000);
        if (!text || text->isEmpty()) {
            fail(QStringLiteral("nothing was copied to the clipboard"));
            return std::nullopt;
        }
        return QString::fromUtf8(*text);
    }

    WinePrefix &prefix_;
    QString meterLink_;
    QString name_;
    QString windowsFolder_;
    std::map<QString, QString> extraEnvironment_;
};
