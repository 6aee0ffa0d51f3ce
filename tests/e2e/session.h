#pragma once

// One installation of the program as an installer makes it: a copy of the
// executable in a folder of its own with its own config.dat, a virtual meter
// that COM1 leads to, and the program's window on the test's X server, told
// from others' windows by its process.

#include "tests/support/programsession.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>

class Session : public ProgramSession {
public:
    static constexpr int kTimeoutMs = 30000;

    explicit Session(Desktop &desktop) : ProgramSession(desktop, kTimeoutMs, QStringLiteral("VELMORA DOWNLOADER Ver"))
    {
        QDir root(root_.path());
        root.mkdir(QStringLiteral("app"));
        root.mkdir(QStringLiteral("home"));
        root.mkdir(QStringLiteral("runtime"));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~Session() override { stop(); }

    // The program's folder: the executable and its config.dat.
    QString folder() const override { return root_.filePath(QStringLiteral("app")); }
    QString imagePath() const override { return root_.filePath(QStringLiteral("meter-image.bin")); }
    QString outputPath() const override { return root_.filePath(QStringLiteral("program-output.txt")); }

    // A path in the session's own folder, beside the program's.
    QString path(const QString &name) const { return root_.filePath(name); }

    QString meterDevice() const { return meter_ ? meter_->device() : root_.filePath(QStringLiteral("no-meter")); }

    // Writes config.dat; "@METER@" in text stands for the meter's device,
    // in a file of 8-bit text or of UTF-16.
    bool writeSettings(const QByteArray &text) { return ProgramSession::writeSettings(withMeterDevice(text)); }

    // The text with "@METER@" replaced by the meter's device, in 8-bit text
    // and in UTF-16 alike.
    QByteArray withMeterDevice(QByteArray text) const
    {
        const QString device = meterDevice();
        text.replace(utf16Bytes(QStringLiteral("@METER@")), utf16Bytes(device));
        return text.replace("@METER@", device.toLocal8Bit());
    }

    // A command the program is started under, such as prlimit; the
    // program's path follows its last argument.
    void wrapWith(const QStringList &command) { wrapper_ = command; }

    // Copies the executable into the folder and starts it there, again
    // after it ended. An
    // unprivileged program runs as nobody when the test runs as root, who
    // may write anywhere.
    // A variable the program is started with, besides the session's own.
    void setEnvironment(const QString &name, const QString &value) { extraEnvironment_[name] = value; }

    bool launch(bool unprivileged = false, const QStringList &arguments = {})
    {
        const QString program = folder() + QStringLiteral("/velmora-downloader");
        QFile::remove(program);  // from an earlier start of this session
        if (!QFile::copy(QStringLiteral(PROGRAM_PATH), program))
            return fail(QStringLiteral("cannot copy the program into %1").arg(folder()));

        QProcessEnvironment environment = desktop_.environment();
        environment.insert(QStringLiteral("HOME"), root_.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root_.filePath(QStringLiteral("runtime")));
        for (const auto &[name, value] : extraEnvironment_)
            environment.insert(name, value);
        program_.setProcessEnvironment(environment);
        program_.setWorkingDirectory(root_.filePath(QStringLiteral("home")));
        // A file, not a pipe nobody reads while the test waits, which a
        // talkative program could fill and block on.
        program_.setStandardOutputFile(outputPath());
        program_.setStandardErrorFile(outputPath(), QIODevice::Append);
        endsWithTheTest(program_);

        QStringList command = wrapper_;
        command << program << arguments;
        if (!unprivileged || ::geteuid() != 0) {
            program_.start(command.first(), command.mid(1));
        } else {
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (setpriv.isEmpty())
                return fail(QStringLiteral("setpriv is not installed (Debian package util-linux)"));
            const passwd *nobody = getpwnam("nobody");
            if (!nobody)
                return fail(QStringLiteral("there is no user nobody"));
            if (!giveTo(nobody->pw_uid, nobody->pw_gid))
                return fail(QStringLiteral("cannot hand the session's folders to nobody"));
            if (!carrySuppressions(environment))
                return fail(QStringLiteral("cannot copy the leak suppressions for nobody"));
            program_.setProcessEnvironment(environment);
            const QStringList asNobody{QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                                       QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                                       QStringLiteral("--clear-groups"), QStringLiteral("--")};
            program_.start(setpriv, asNobody + command);
        }
        if (!program_.waitForStarted(kTimeoutMs))
            return fail(QStringLiteral("the program did not start: %1").arg(program_.errorString()));
        return true;
    }

    // Waits for the main window to show.
    bool waitForWindow() { return waitForMainWindow(); }
    using ProgramSession::waitForWindow;

    bool start(bool unprivileged = false, const QStringList &arguments = {})
    {
        return launch(unprivileged, arguments) && waitForWindow();
    }

    // Places the window's client area at a point of the screen.
    bool moveWindow(QPoint topLeft)
    {
        return desktop_.moveWindow(window(), topLeft) || fail(QStringLiteral("the window did not move"));
    }

    // What the program put into the X selection after a click of the test's own.
    std::optional<QString> selectedText() { return selection(); }

    // What the status line says, taken as a user takes it on X: a triple
    // click selects the whole text, which the X selection then holds.
    std::optional<QString> statusLine()
    {
        // Clicks soon after the last ones would count on from them.
        QThread::msleep(500);
        const std::optional<QRect> where = clientGeometry();
        if (!desktop_.clearSelection()) {
            fail(QStringLiteral("the X selection could not be emptied"));
            return std::nullopt;
        }
        if (!where || !desktop_.tripleClick(where->topLeft() + layout::kStatusLineText)) {
            fail(QStringLiteral("xdotool could not click the status line"));
            return std::nullopt;
        }
        return selection();
    }

    // The port dialog, once it shows; 0 when it does not.
    std::uint32_t waitForPortsDialog() { return waitForWindow(kPortsDialogTitle); }
    bool waitForNoPortsDialog() { return waitForNoWindow(kPortsDialogTitle); }

    // What the port dialog's Device field holds, and what its message
    // says: a triple click selects the whole text, which the X selection
    // then holds.
    std::optional<QString> portsDialogDevice(std::uint32_t dialog)
    {
        return tripleClickIn(dialog, kPortsDialogDevice, false);
    }
    std::optional<QString> portsDialogMessage(std::uint32_t dialog)
    {
        return tripleClickIn(dialog, kPortsDialogMessageEnd, true);
    }

    // The text selected by dragging from one point of the window's client
    // area to another.
    std::optional<QString> selectByDragging(QPoint from, QPoint to)
    {
        const std::optional<QRect> where = clientGeometry();
        if (!desktop_.clearSelection()) {
            fail(QStringLiteral("the X selection could not be emptied"));
            return std::nullopt;
        }
        if (!where || !desktop_.drag(where->topLeft() + from, where->topLeft() + to)) {
            fail(QStringLiteral("xdotool could not drag"));
            return std::nullopt;
        }
        return selection();
    }

    // The processor time the program has used so far, in seconds.
    std::optional<double> cpuSeconds() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray text = stat.readAll();
        // The name in brackets may hold blanks; the fields after it do not.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return std::nullopt;
        const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();  // utime, stime
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

protected:
    // The program's own windows are those of its process.
    std::optional<qint64> windowOwner() const override { return processId(); }

private:
    static inline const QString kPortsDialogTitle = QStringLiteral("^Serial ports$");
    // Where the port dialog's Device field is, from the dialog's top left
    // corner: below the list, which has its own height when the dialog
    // opens. Its message's last line sits just above the row of buttons,
    // from the dialog's bottom left corner.
    static constexpr QPoint kPortsDialogDevice{300, 219};
    static constexpr QPoint kPortsDialogMessageEnd{20, -49};

    // The text a triple click selects at a point of a window of the
    // program's, from its top left or its bottom left corner.
    std::optional<QString> tripleClickIn(std::uint32_t window, QPoint offset, bool fromBottom)
    {
        // Clicks soon after the last ones would count on from them.
        QThread::msleep(500);
        const std::optional<QRect> where = desktop_.geometry(window);
        if (!desktop_.clearSelection()) {
            fail(QStringLiteral("the X selection could not be emptied"));
            return std::nullopt;
        }
        if (!where || !desktop_.tripleClick((fromBottom ? where->bottomLeft() : where->topLeft()) + offset)) {
            fail(QStringLiteral("xdotool could not click in the window"));
            return std::nullopt;
        }
        return selection();
    }

    // The selection once the program has taken it and stopped changing it:
    // the first clicks of several may select less than the last one does.
    std::optional<QString> selection()
    {
        std::optional<QByteArray> text = desktop_.selectionText();
        QDeadlineTimer deadline(kTimeoutMs);
        for (;;) {
            if (!text) {
                fail(QStringLiteral("the program holds no selection"));
                return std::nullopt;
            }
            QThread::msleep(150);
            const std::optional<QByteArray> again = desktop_.selectionText();
            if (again == text || deadline.hasExpired())
                break;
            text = again;
        }
        return QString::fromUtf8(*text);
    }

    // A sanitized program reads its leak suppressions at start; the test's
    // copy may sit in a folder only its owner can read, so the unprivileged
    // program gets a copy of its own in the session's folder.
    bool carrySuppressions(QProcessEnvironment &environment)
    {
        QString options = environment.value(QStringLiteral("LSAN_OPTIONS"));
        static const QRegularExpression suppressions(QStringLiteral("suppressions=([^:]+)"));
        const QRegularExpressionMatch match = suppressions.match(options);
        if (!match.hasMatch())
            return true;
        const QString copy = root_.filePath(QStringLiteral("lsan.supp"));
        if (!QFile::exists(copy) && !QFile::copy(match.captured(1), copy))
            return false;
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        options.replace(match.capturedStart(1), match.capturedLength(1), copy);
        environment.insert(QStringLiteral("LSAN_OPTIONS"), options);
        return true;
    }

    // The root folder and everything below it go to the user, the program's
    // folder readable by all as an installation is. A config.dat that is a
    // link is handed over itself, never what it points to.
    bool giveTo(uid_t user, gid_t group)
    {
        const QStringList folders{root_.path(), folder(), root_.filePath(QStringLiteral("home")),
                                  root_.filePath(QStringLiteral("runtime"))};
        for (const QString &path : folders) {
            if (QFile::exists(path) && ::chown(QFile::encodeName(path).constData(), user, group) != 0)
                return false;
        }
        struct stat status {};
        const QByteArray file = QFile::encodeName(settingsPath());
        if (::lstat(file.constData(), &status) == 0 && ::lchown(file.constData(), user, group) != 0)
            return false;
        return ::chmod(QFile::encodeName(root_.path()).constData(), 0755) == 0;
    }

    QTemporaryDir root_;
    QStringList wrapper_;
    std::map<QString, QString> extraEnvironment_;
};
