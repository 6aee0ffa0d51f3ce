#pragma once

// The program the Debian package installed, /usr/bin/velmora-downloader, as
// an ordinary user runs it: not root but nobody, with a home folder of its
// own in which the program keeps ~/.config/velmora-downloader/config.dat,
// and a virtual meter whose pseudo-terminal that user may open.

#include "tests/support/programsession.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

class PackageSession : public ProgramSession {
public:
    static constexpr int kTimeoutMs = 30000;
    static inline const QString kProgram = QStringLiteral("/usr/bin/velmora-downloader");
    static inline const QString kConsoleProgram = QStringLiteral("/usr/bin/velmora-cli");

    // What a run of the console program left.
    struct ConsoleRun {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        QByteArray shown() const
        {
            return "exit " + QByteArray::number(exitCode) + "\n--- stdout:\n" + out + "\n--- stderr:\n" + err;
        }
    };

    explicit PackageSession(Desktop &desktop)
        : ProgramSession(desktop, kTimeoutMs, QStringLiteral("VELMORA DOWNLOADER Ver"))
    {
        QDir root(root_.path());
        root.mkdir(QStringLiteral("home"));
        root.mkdir(QStringLiteral("runtime"));
        ::chmod(QFile::encodeName(root_.path()).constData(), 0755);
        ::chmod(QFile::encodeName(runtime()).constData(), 0700);
        if (const passwd *nobody = ::getpwnam("nobody")) {
            user_ = nobody->pw_uid;
            group_ = nobody->pw_gid;
            for (const QString &folder : {home(), runtime()})
                handedOver_ = ::chown(QFile::encodeName(folder).constData(), user_, group_) == 0;
        }
    }
    ~PackageSession() override { stop(); }

    // Why the session cannot run, empty when it can.
    QString unusable() const
    {
        if (::geteuid() != 0)
            return QStringLiteral("the test installs a package and runs it as another user: run it as root");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            return QStringLiteral("setpriv is not installed (Debian package util-linux)");
        if (!handedOver_)
            return QStringLiteral("there is no user nobody to hand the home folder to");
        return {};
    }

    QString home() const { return root_.filePath(QStringLiteral("home")); }
    QString runtime() const { return root_.filePath(QStringLiteral("runtime")); }
    // Where the installed program keeps config.dat: the user's own folder.
    QString folder() const override { return home() + QStringLiteral("/.config/velmora-downloader"); }
    QString imagePath() const override { return root_.filePath(QStringLiteral("meter-image.bin")); }
    QString outputPath() const override { return root_.filePath(QStringLiteral("program-output.txt")); }
    // A name beside the home folder, in a folder all may read.
    QString path(const QString &name) const { return root_.filePath(name); }

    // The meter, its pseudo-terminal handed to the user as a login hands
    // the user a terminal; its link is what the user types as the port.
    bool startUsersMeter()
    {
        if (!startMeter({QStringLiteral("--link"), meterLink()}))
            return false;
        return ::chown(QFile::encodeName(meter().device()).constData(), user_, group_) == 0 ||
               fail(QStringLiteral("the meter's device %1 could not be handed to the user").arg(meter().device()));
    }
    QString meterLink() const { return root_.filePath(QStringLiteral("meter")); }

    // Starts the installed program as the user and waits for its window.
    bool start(const QStringList &arguments = {})
    {
        program_.setProcessEnvironment(usersEnvironment(desktop_.environment()));
        program_.setWorkingDirectory(home());
        program_.setStandardOutputFile(outputPath());
        program_.setStandardErrorFile(outputPath(), QIODevice::Append);
        endsWithTheTest(program_);
        program_.start(QStringLiteral("setpriv"), asUser() + QStringList{kProgram} + arguments);
        if (!program_.waitForStarted(kTimeoutMs))
            return fail(QStringLiteral("setpriv did not start: %1").arg(program_.errorString()));
        return waitForMainWindow();
    }

    // Runs the installed console program as the user with no display, with
    // the variables given besides the user's own.
    ConsoleRun runConsole(const QStringList &arguments, const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment environment = usersEnvironment(QProcessEnvironment::systemEnvironment());
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        for (const QString &name : extra.keys())
            environment.insert(name, extra.value(name));
        QProcess console;
        console.setProcessEnvironment(environment);
        console.setWorkingDirectory(home());
        endsWithTheTest(console);
        console.start(QStringLiteral("setpriv"), asUser() + QStringList{kConsoleProgram} + arguments);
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

    // A file in the user's home folder, the user's own.
    bool writeUsersFile(const QString &name, const QByteArray &bytes)
    {
        const QString file = home() + u'/' + name;
        return (writeBytes(file, bytes) && ::chown(QFile::encodeName(file).constData(), user_, group_) == 0) ||
               fail(QStringLiteral("cannot write %1").arg(file));
    }

    // The port dialog opened with Ctrl+L, the device typed into its Device
    // field and taken with Enter.
    bool bindCom1To(const QString &device)
    {
        if (!desktop_.keyInWindow(window(), QStringLiteral("ctrl+l")))
            return fail(QStringLiteral("xdotool could not press Ctrl+L"));
        const std::uint32_t dialog = waitForWindow(kPortsDialogTitle);
        if (dialog == 0)
            return fail(QStringLiteral("Ctrl+L opened no port dialog"));
        return waitForKeyboard(dialog) && key(QStringLiteral("alt+d")) && key(QStringLiteral("ctrl+a")) &&
               typeInto(dialog, device) && key(QStringLiteral("Return")) && waitForNoWindow(kPortsDialogTitle);
    }

    // Waits until the status line, selected whole with a triple click as a
    // user selects it on X, holds the text; what it says then.
    std::optional<QString> waitForStatus(const QString &part)
    {
        QDeadlineTimer deadline(kTimeoutMs);
        QString last = QStringLiteral("(nothing could be selected)");
        do {
            // Clicks soon after the last ones would count on from them.
            QThread::msleep(500);
            const std::optional<QRect> where = clientGeometry();
            if (where && desktop_.clearSelection() &&
                desktop_.tripleClick(where->topLeft() + layout::kStatusLineText)) {
                if (const std::optional<QByteArray> text = desktop_.selectionText()) {
                    last = QString::fromUtf8(*text);
                    if (last.contains(part))
                        return last;
                }
            }
        } while (!deadline.hasExpired());
        fail(QStringLiteral("the status line never said \"%1\"; it said \"%2\"").arg(part, last));
        return std::nullopt;
    }

protected:
    std::optional<qint64> windowOwner() const override { return processId(); }

private:
    static inline const QString kPortsDialogTitle = QStringLiteral("^Serial ports$");

    // setpriv runs the program in its own place as the user, with no group
    // of root's.
    QStringList asUser() const
    {
        return {QStringLiteral("--reuid=%1").arg(user_), QStringLiteral("--regid=%1").arg(group_),
                QStringLiteral("--clear-groups"), QStringLiteral("--")};
    }

    // The user's variables: the session's home, no XDG_CONFIG_HOME of the
    // test's, English.
    QProcessEnvironment usersEnvironment(QProcessEnvironment environment) const
    {
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        environment.insert(QStringLiteral("USER"), QStringLiteral("nobody"));
        environment.insert(QStringLiteral("LOGNAME"), QStringLiteral("nobody"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        environment.remove(QStringLiteral("LANGUAGE"));
        environment.remove(QStringLiteral("LC_ALL"));
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.remove(QString::fromLatin1(name));
        return environment;
    }

    QTemporaryDir root_;
    uid_t user_ = 0;
    gid_t group_ = 0;
    bool handedOver_ = false;
};
