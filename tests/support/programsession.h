#pragma once

// One installation of the real program on the test's desktop, as a user has
// it: a folder holding the program and its config.dat, a virtual meter for it
// to upload to, and its window, clicked, typed into and closed from outside.
// Where the folder is, how the program starts and how its windows are told
// from others' is for each kind of installation to say: the native program
// on X, or the Windows package under Wine.

#include "tests/support/desktop.h"
#include "tests/support/meterprocess.h"
#include "tests/support/qtfiles.h"
#include "tests/support/windowlayout.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

class ProgramSession {
public:
    ProgramSession(const ProgramSession &) = delete;
    ProgramSession &operator=(const ProgramSession &) = delete;
    virtual ~ProgramSession() { stop(); }

    // Why the last step failed.
    const QString &why() const { return why_; }

    // The program's folder, where it keeps its config.dat.
    virtual QString folder() const = 0;
    QString settingsPath() const { return folder() + QStringLiteral("/config.dat"); }
    // Where the meter keeps the image of each complete upload.
    virtual QString imagePath() const = 0;
    // Where what the program prints goes.
    virtual QString outputPath() const = 0;

    // Starts a virtual meter that keeps each upload's image in imagePath().
    bool startMeter(QStringList options = {})
    {
        options << meterOptions() << QStringLiteral("--image") << imagePath();
        meter_ = std::make_unique<MeterProcess>();
        return meter_->start(options) || fail(QStringLiteral("the virtual meter did not start"));
    }
    MeterProcess &meter() { return *meter_; }

    // Everything the meter printed since it named its device.
    QByteArray meterReport() { return meter_ ? meter_->output() : QByteArray(); }

    // Waits until the meter has printed text.
    bool waitForMeter(const QByteArray &text) { return waitForMeter(text, timeoutMs_); }
    bool waitForMeter(const QByteArray &text, int timeoutMs)
    {
        if (!meter_->waitForOutput(text, timeoutMs))
            return fail(QStringLiteral("the meter never printed \"%1\"; it printed:\n%2")
                            .arg(QString::fromLatin1(text), QString::fromLatin1(meterReport())));
        return true;
    }

    // The image of the meter's last complete upload.
    QByteArray image() const { return readBytes(imagePath()); }

    bool writeSettings(const QByteArray &text)
    {
        return writeBytes(settingsPath(), text) || fail(QStringLiteral("cannot write %1").arg(settingsPath()));
    }
    QByteArray settings() const { return readBytes(settingsPath()); }

    std::uint32_t window() const { return window_; }

    // Waits for exactly one shown window of the program whose title
    // matches; 0 when none came.
    std::uint32_t waitForWindow(const QString &titlePattern) { return waitForWindow(titlePattern, timeoutMs_); }
    std::uint32_t waitForWindow(const QString &titlePattern, int timeoutMs)
    {
        return desktop_.waitForWindow(titlePattern, windowOwner(), timeoutMs);
    }

    // Waits until no window of the program's of that title shows.
    bool waitForNoWindow(const QString &titlePattern)
    {
        return desktop_.waitForNoWindow(titlePattern, windowOwner(), timeoutMs_) ||
               fail(QStringLiteral("a window titled %1 stayed open").arg(titlePattern));
    }

    // Whether the main window is still on the screen.
    bool windowIsShown() { return desktop_.windows(mainTitle_, windowOwner()).contains(window_); }

    // The error box, titled with the program's name, once it shows; 0 when
    // it does not.
    std::uint32_t waitForErrorBox() { return waitForErrorBox(timeoutMs_); }
    std::uint32_t waitForErrorBox(int timeoutMs) { return waitForWindow(kErrorBoxTitle, timeoutMs); }

    // Presses OK in the error box with the keyboard and waits for it to go.
    bool dismissErrorBox(std::uint32_t box)
    {
        if (!desktop_.keyInWindow(box, QStringLiteral("Return")))
            return fail(QStringLiteral("xdotool could not press Return in the error box"));
        QDeadlineTimer deadline(timeoutMs_);
        while (desktop_.windows(kErrorBoxTitle, windowOwner()).contains(box)) {
            if (deadline.hasExpired())
                return fail(QStringLiteral("the error box stayed open"));
            QThread::msleep(50);
        }
        return true;
    }

    std::optional<QRect> geometry() { return desktop_.geometry(window_); }
    // The area the controls are laid out in, below the menu bar, at the
    // display's scaling: the menu bar takes what the window has beyond it.
    std::optional<QRect> clientGeometry(double scale = 1.0)
    {
        const std::optional<QRect> where = geometry();
        if (!where)
            return std::nullopt;
        const int height = static_cast<int>(std::lround(layout::kClientSize.height() * scale));
        return QRect(where->left(), where->bottom() + 1 - height, where->width(), height);
    }

    // A click at a point of the window's client area at 100 %, scaled by
    // the display's scaling, found from where the window is now.
    bool clickAt(QPoint client, double scale = 1.0)
    {
        const std::optional<QRect> where = clientGeometry(scale);
        if (!where)
            return fail(QStringLiteral("the window has no geometry"));
        const QPoint scaled(static_cast<int>(std::lround(client.x() * scale)),
                            static_cast<int>(std::lround(client.y() * scale)));
        return desktop_.click(where->topLeft() + scaled) || fail(QStringLiteral("xdotool could not click"));
    }
    bool clickSend() { return clickAt(layout::kSend); }
    bool clickSatellite(int row) { return clickAt(layout::satelliteCell(row)); }
    bool clickTransponderCell(int column, int row) { return clickAt(layout::transponderCell(column, row)); }

    bool type(const QString &text) { return desktop_.type(text) || fail(QStringLiteral("xdotool could not type")); }

    // Waits until keystrokes go to a window of the program's.
    bool waitForKeyboard(std::uint32_t window)
    {
        if (desktop_.waitForKeyboard(window, timeoutMs_))
            return true;
        const std::optional<std::uint32_t> focus = desktop_.inputFocus();
        return fail(QStringLiteral("window %1 never got the keyboard; the focus is on %2")
                        .arg(window)
                        .arg(focus ? QString::number(*focus) : QStringLiteral("nothing the server would tell")));
    }

    // Types text into the field that has the focus in a window of the
    // program's and reads the field back: it must then hold the text and
    // nothing else. On a busy machine a window may still be taking the focus,
    // or a field may not yet have it, and keystrokes go elsewhere; the whole
    // field is then selected and typed once more.
    bool typeInto(std::uint32_t window, const QString &text)
    {
        if (!waitForKeyboard(window))
            return false;
        if (!type(text))
            return false;
        const std::optional<QString> first = fieldText();
        if (!holds(first, text)) {
            if (!key(QStringLiteral("ctrl+a")) || !type(text))
                return false;
            const std::optional<QString> second = fieldText();
            if (!holds(second, text))
                return fail(QStringLiteral("typed \"%1\" into a field, which then held %2, and once more, which left "
                                           "%3")
                                .arg(text, quoted(first), quoted(second)));
        }
        // The read selected the whole field; the cursor goes back to its end,
        // where the typing left it.
        return key(QStringLiteral("End"));
    }
    bool key(const QString &name)
    {
        return desktop_.key(name) || fail(QStringLiteral("xdotool could not press %1").arg(name));
    }

    // Whether the window shows "Download Successful" now; the label blinks,
    // so it is shown half of the time while an upload is complete.
    std::optional<bool> showsCompletion()
    {
        const std::optional<QRect> window = geometry();
        const std::optional<QRect> client = clientGeometry();
        if (!window || !client)
            return std::nullopt;
        const std::optional<int> green = desktop_.countPixels(
            window_, layout::kCompletionLabel.translated(client->topLeft() - window->topLeft()),
            layout::kCompletionGreen);
        if (!green)
            return std::nullopt;
        // Bold text leaves far more than a few whole pixels in its own colour.
        return *green >= 20;
    }

    // Waits for the window to show the upload complete.
    bool waitForCompletionShown() { return waitForCompletionShown(timeoutMs_); }
    bool waitForCompletionShown(int timeoutMs)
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
    bool waitForCleanExit() { return waitForCleanExit(timeoutMs_); }
    bool waitForCleanExit(int timeoutMs)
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
    bool waitForExit() { return waitForExit(timeoutMs_); }
    bool waitForExit(int timeoutMs)
    {
        return program_.state() == QProcess::NotRunning || program_.waitForFinished(timeoutMs);
    }
    int exitCode() const { return program_.exitStatus() == QProcess::NormalExit ? program_.exitCode() : -1; }

    bool isRunning() const { return program_.state() == QProcess::Running; }
    qint64 processId() const { return program_.processId(); }

    // What the program printed so far.
    QString programOutput() const { return QString::fromLocal8Bit(readBytes(outputPath())); }

    // Ends the program if it still runs; nothing is saved then.
    void stopProgram()
    {
        if (program_.state() == QProcess::NotRunning)
            return;
        program_.kill();
        program_.waitForFinished(10000);
    }

protected:
    // The error box's title: the program's name.
    static inline const QString kErrorBoxTitle = QStringLiteral("^Velmora-downloader$");

    // mainTitle is a pattern the main window's title matches.
    ProgramSession(Desktop &desktop, int timeoutMs, const QString &mainTitle)
        : desktop_(desktop), timeoutMs_(timeoutMs), mainTitle_(mainTitle)
    {
    }

    // What the meter is started with besides the image's path.
    virtual QStringList meterOptions() const { return {}; }

    // The process whose windows are the program's, when the windows tell;
    // otherwise their titles alone do.
    virtual std::optional<qint64> windowOwner() const = 0;

    // Waits for the main window, once the program has started.
    bool waitForMainWindow()
    {
        window_ = waitForWindow(mainTitle_);
        if (window_ == 0)
            return fail(QStringLiteral("the window never showed; the program %1 and printed:\n%2")
                            .arg(isRunning() ? QStringLiteral("runs") : QStringLiteral("has ended"), programOutput()));
        return true;
    }

    // Ends the program, then the meter; a session's destructor calls it
    // before its folders go.
    void stop()
    {
        stopProgram();
        meter_.reset();
    }

    // What the field with the focus holds, as a user takes it on X: Ctrl+A
    // selects it whole, which the X selection then holds; nothing when the
    // selection stays empty, as it does for an empty field.
    std::optional<QString> fieldText()
    {
        if (!desktop_.clearSelection() || !desktop_.key(QStringLiteral("ctrl+a")))
            return std::nullopt;
        const std::optional<QByteArray> text = desktop_.selectionText();
        if (!text)
            return std::nullopt;
        return QString::fromUtf8(*text);
    }

    // Whether a field read back holds the text typed: a masked cell pads
    // what it holds with blanks to its mask's width.
    static bool holds(const std::optional<QString> &field, const QString &text)
    {
        return field && field->startsWith(text) && field->mid(text.size()).trimmed().isEmpty();
    }

    static QString quoted(const std::optional<QString> &field)
    {
        return field ? QStringLiteral("\"%1\"").arg(*field) : QStringLiteral("nothing that could be selected");
    }

    bool fail(const QString &why)
    {
        why_ = why;
        return false;
    }

    Desktop &desktop_;
    QProcess program_;
    std::unique_ptr<MeterProcess> meter_;

private:
    const int timeoutMs_;
    const QString mainTitle_;
    std::uint32_t window_ = 0;
    QString why_;
};
