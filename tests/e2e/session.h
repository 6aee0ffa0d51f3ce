#pragma once

// One installation of the program as an installer makes it: a copy of the
// executable in a folder of its own with its own config.dat, a virtual meter
// that COM1 leads to, and the program's window on the test's desktop, where
// it is clicked, typed into and closed from outside.

#include "tests/e2e/desktop.h"
#include "tests/serial/meterprocess.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QRgb>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

// Where the window's controls are, in client pixels of a 96 dpi screen.
namespace layout {

inline constexpr QPoint kSend{120 + 75 / 2, 8 + 25 / 2};
// "Download Successful", in green, which blinks once an upload is complete.
inline constexpr QRect kCompletionLabel{216, 12, 152, 16};
inline constexpr QRgb kCompletionGreen = 0x008000;

// The status line along the bottom, and where a click in it hits its first line of text.
inline constexpr QRect kStatusLine{24, 604, 473, 34};
inline constexpr QPoint kStatusLineText{24 + 12, 604 + 8};

// The fields of LNB panel 2, whose group box is at 210, 232.
inline constexpr QRect kLnb2Name{210 + 88, 232 + 16, 73, 21};
inline constexpr QRect kLnb2LowLof{210 + 88, 232 + 40, 57, 21};

// The grids draw their cells inside a frame of a pixel or two; the middle of
// a cell is inside it whatever that frame's exact width.
inline constexpr int kGridFrame = 1;

inline QPoint satelliteCell(int row)
{
    constexpr int left = 24, top = 64, rowHeight = 16;
    return {left + kGridFrame + 50 + 105 / 2, top + kGridFrame + row * rowHeight + rowHeight / 2};
}

inline QPoint transponderCell(int column, int row)
{
    constexpr int left = 184, top = 64, rowHeight = 18;
    constexpr std::array<int, 4> widths{50, 87, 37, 86};
    int x = left + kGridFrame;
    for (int before = 0; before < column; ++before)
        x += widths[static_cast<std::size_t>(before)];
    return {x + widths[static_cast<std::size_t>(column)] / 2, top + kGridFrame + row * rowHeight + rowHeight / 2};
}

}  // namespace layout

class Session {
public:
    static constexpr int kTimeoutMs = 30000;

    explicit Session(Desktop &desktop) : desktop_(desktop)
    {
        QDir root(root_.path());
        root.mkdir(QStringLiteral("app"));
        root.mkdir(QStringLiteral("home"));
        root.mkdir(QStringLiteral("runtime"));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~Session() { stopProgram(); }

    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Why the last step failed.
    const QString &why() const { return why_; }

    // The program's folder: the executable and its config.dat.
    QString folder() const { return root_.filePath(QStringLiteral("app")); }
    QString settingsPath() const { return folder() + QStringLiteral("/config.dat"); }
    QString imagePath() const { return root_.filePath(QStringLiteral("meter-image.bin")); }
    QString outputPath() const { return root_.filePath(QStringLiteral("program-output.txt")); }

    // Starts a virtual meter that keeps each upload's image in imagePath().
    bool startMeter(QStringList options = {})
    {
        options << QStringLiteral("--image") << imagePath();
        meter_ = std::make_unique<MeterProcess>();
        return meter_->start(options) || fail(QStringLiteral("the virtual meter did not start"));
    }
    MeterProcess &meter() { return *meter_; }
    QString meterDevice() const { return meter_ ? meter_->device() : root_.filePath(QStringLiteral("no-meter")); }

    // Everything the meter printed since it named its device.
    QByteArray meterReport() { return meter_ ? meter_->output() : QByteArray(); }

    // Waits until the meter has printed text.
    bool waitForMeter(const QByteArray &text, int timeoutMs = kTimeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!meterReport().contains(text)) {
            if (deadline.hasExpired())
                return fail(QStringLiteral("the meter never printed \"%1\"; it printed:\n%2")
                                .arg(QString::fromLatin1(text), QString::fromLatin1(meterReport())));
            meter_->process().waitForReadyRead(100);
        }
        return true;
    }

    // The image of the meter's last complete upload.
    QByteArray image() const
    {
        QFile file(imagePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Writes config.dat; "@METER@" in text stands for the meter's device,
    // in a file of 8-bit text or of UTF-16.
    bool writeSettings(QByteArray text)
    {
        text = withMeterDevice(text);
        QFile file(settingsPath());
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return fail(QStringLiteral("cannot write %1").arg(settingsPath()));
        return true;
    }

    // The text with "@METER@" replaced by the meter's device, in 8-bit text
    // and in UTF-16 alike.
    QByteArray withMeterDevice(QByteArray text) const
    {
        const QString device = meterDevice();
        text.replace(utf16Bytes(QStringLiteral("@METER@")), utf16Bytes(device));
        return text.replace("@METER@", device.toLocal8Bit());
    }

    // Text as UTF-16 LE bytes, without a byte-order mark.
    static QByteArray utf16Bytes(const QString &text)
    {
        QByteArray bytes;
        for (const QChar character : text) {
            bytes.append(static_cast<char>(character.unicode() & 0xFF));
            bytes.append(static_cast<char>(character.unicode() >> 8));
        }
        return bytes;
    }

    QByteArray settings() const
    {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A command the program is started under, such as prlimit; the
    // program's path follows its last argument.
    void wrapWith(const QStringList &command) { wrapper_ = command; }

    // Copies the executable into the folder and starts it there. An
    // unprivileged program runs as nobody when the test runs as root, who
    // may write anywhere.
    bool launch(bool unprivileged = false)
    {
        const QString program = folder() + QStringLiteral("/velmora-downloader");
        if (!QFile::copy(QStringLiteral(PROGRAM_PATH), program))
            return fail(QStringLiteral("cannot copy the program into %1").arg(folder()));

        QProcessEnvironment environment = desktop_.environment();
        environment.insert(QStringLiteral("HOME"), root_.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root_.filePath(QStringLiteral("runtime")));
        program_.setProcessEnvironment(environment);
        program_.setWorkingDirectory(root_.filePath(QStringLiteral("home")));
        // A file, not a pipe nobody reads while the test waits, which a
        // talkative program could fill and block on.
        program_.setStandardOutputFile(outputPath());
        program_.setStandardErrorFile(outputPath(), QIODevice::Append);
        Desktop::endsWithTheTest(program_);

        QStringList command = wrapper_;
        command << program;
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
    bool waitForWindow()
    {
        window_ = desktop_.waitForWindow(program_.processId(), QStringLiteral("^VELMORA DOWNLOADER"), kTimeoutMs);
        if (window_ == 0)
            return fail(QStringLiteral("the window never showed; the program %1 and printed:\n%2")
                            .arg(isRunning() ? QStringLiteral("runs") : QStringLiteral("has ended"),
                                 programOutput()));
        return true;
    }

    bool start(bool unprivileged = false) { return launch(unprivileged) && waitForWindow(); }

    std::uint32_t window() const { return window_; }

    // Places the window's client area at a point of the screen.
    bool moveWindow(QPoint topLeft)
    {
        return desktop_.moveWindow(window_, topLeft) || fail(QStringLiteral("the window did not move"));
    }

    // A click at a point of the window's client area, found from where the
    // window is now.
    bool clickAt(QPoint client)
    {
        const std::optional<QRect> where = desktop_.geometry(window_);
        if (!where)
            return fail(QStringLiteral("the window has no geometry"));
        return desktop_.click(where->topLeft() + client) || fail(QStringLiteral("xdotool could not click"));
    }
    bool clickSend() { return clickAt(layout::kSend); }
    bool clickSatellite(int row) { return clickAt(layout::satelliteCell(row)); }
    bool clickTransponderCell(int column, int row) { return clickAt(layout::transponderCell(column, row)); }

    // What the status line says, taken as a user takes it: a triple click
    // selects the whole text, which the X selection then holds.
    std::optional<QString> statusLine()
    {
        // Clicks soon after the last ones would count on from them.
        QThread::msleep(500);
        const std::optional<QRect> where = desktop_.geometry(window_);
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

    // The text selected by dragging from one point of the window's client
    // area to another.
    std::optional<QString> selectByDragging(QPoint from, QPoint to)
    {
        const std::optional<QRect> where = desktop_.geometry(window_);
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

    bool type(const QString &text) { return desktop_.type(text) || fail(QStringLiteral("xdotool could not type")); }
    bool key(const QString &name) { return desktop_.key(name) || fail(QStringLiteral("xdotool could not press a key")); }

    // Whether the window shows "Download Successful" now; the label blinks,
    // so it is shown half of the time while an upload is complete.
    std::optional<bool> showsCompletion()
    {
        const std::optional<int> green =
            desktop_.countPixels(window_, layout::kCompletionLabel, layout::kCompletionGreen);
        if (!green)
            return std::nullopt;
        // Bold text leaves far more than a few whole pixels in its own colour.
        return *green >= 20;
    }

    // Waits for the window to show the upload complete.
    bool waitForCompletionShown(int timeoutMs = kTimeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            const std::optional<bool> shown = showsCompletion();
            if (!shown)
                return fail(QStringLiteral("the window's pixels cannot be read"));
            if (*shown)
                return true;
            if (deadline.hasExpired())
                return fail(QStringLiteral("the window never showed \"Download Successful\""));
            QThread::msleep(20);
        }
    }

    // True when the window does not show the upload complete at any time
    // during the next milliseconds, two blinks' worth at least.
    bool showsNoCompletionFor(int milliseconds)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            const std::optional<bool> shown = showsCompletion();
            if (!shown)
                return fail(QStringLiteral("the window's pixels cannot be read"));
            if (*shown)
                return fail(QStringLiteral("the window showed \"Download Successful\""));
            QThread::msleep(20);
        }
        return true;
    }

    // Closes the window as a window manager does; the program may refuse.
    bool requestClose()
    {
        return desktop_.closeWindow(window_) || fail(QStringLiteral("the close message could not be sent"));
    }

    // Waits for the program to end by itself, with exit code 0.
    bool waitForCleanExit(int timeoutMs = kTimeoutMs)
    {
        if (!waitForExit(timeoutMs))
            return fail(QStringLiteral("the program did not end"));
        if (program_.exitStatus() != QProcess::NormalExit || program_.exitCode() != 0)
            return fail(QStringLiteral("the program ended badly (%1, exit code %2): %3")
                            .arg(program_.exitStatus() == QProcess::CrashExit ? "crashed" : "exited")
                            .arg(program_.exitCode())
                            .arg(programOutput()));
        return true;
    }

    // Waits for the program to end, however it ends; true at once when it
    // has ended already.
    bool waitForExit(int timeoutMs = kTimeoutMs)
    {
        return program_.state() == QProcess::NotRunning || program_.waitForFinished(timeoutMs);
    }
    int exitCode() const { return program_.exitStatus() == QProcess::NormalExit ? program_.exitCode() : -1; }

    bool isRunning() const { return program_.state() == QProcess::Running; }
    qint64 processId() const { return program_.processId(); }

    // Whether the main window is still on the screen.
    bool windowIsShown()
    {
        return desktop_.windows(program_.processId(), QStringLiteral("^VELMORA DOWNLOADER")).contains(window_);
    }

    // The error box, titled with the program's name, once it shows; 0 when
    // it does not.
    std::uint32_t waitForErrorBox(int timeoutMs = kTimeoutMs)
    {
        return desktop_.waitForWindow(program_.processId(), QStringLiteral("^Velmora-downloader$"), timeoutMs);
    }

    // Presses OK in the error box with the keyboard and waits for it to go.
    bool dismissErrorBox(std::uint32_t box)
    {
        if (!desktop_.keyInWindow(box, QStringLiteral("Return")))
            return fail(QStringLiteral("xdotool could not press Return in the error box"));
        QDeadlineTimer deadline(kTimeoutMs);
        while (desktop_.windows(program_.processId(), QStringLiteral("^Velmora-downloader$")).contains(box)) {
            if (deadline.hasExpired())
                return fail(QStringLiteral("the error box stayed open"));
            QThread::msleep(50);
        }
        return true;
    }

    // The processor time the program has used so far, in seconds.
    std::optional<double> cpuSeconds() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(program_.processId()));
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

    // What the program printed so far.
    QString programOutput() const
    {
        QFile file(outputPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    // Ends the program if it still runs; nothing is saved then.
    void stopProgram()
    {
        if (program_.state() == QProcess::NotRunning)
            return;
        program_.kill();
        program_.waitForFinished(10000);
    }

private:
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

    bool fail(const QString &why)
    {
        why_ = why;
        return false;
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

    Desktop &desktop_;
    QTemporaryDir root_;
    std::unique_ptr<MeterProcess> meter_;
    QProcess program_;
    std::uint32_t window_ = 0;
    QStringList wrapper_;
    QString why_;
};
