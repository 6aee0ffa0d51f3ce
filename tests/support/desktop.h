#pragma once

// A private X server for the tests that run the real program, natively or
// under Wine, and the ways a user and a window manager act on it: xdotool
// moves the pointer, clicks and types with real input events, and a
// WM_DELETE_WINDOW message closes a window the way a window manager's close
// button does.

#include "tests/support/childprocess.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRgb>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

class Desktop {
public:
    // Wide enough for ten windows side by side, in two rows of five.
    static constexpr int kScreenWidth = 2600;
    static constexpr int kScreenHeight = 1400;

    ~Desktop() { stop(); }

    // Starts Xvfb on a display number it finds free itself. Returns why not,
    // or nothing.
    QString start(QSize screen = QSize(kScreenWidth, kScreenHeight))
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return QStringLiteral("Xvfb is not installed (Debian package xvfb)");
        xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool_.isEmpty())
            return QStringLiteral("xdotool is not installed (Debian package xdotool)");

        // -displayfd 1 has the server print the display it took once it is
        // ready for clients; -ac lets programs run as another user connect;
        // -noreset keeps it from resetting whenever its last client leaves,
        // which refuses a program that connects at that moment.
        // What it says on its error output goes to a file, which never fills.
        if (!log_.open())
            return QStringLiteral("no temporary file for the X server's messages");
        server_.setStandardErrorFile(log_.fileName());
        endsWithTheTest(server_);
        server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                             QStringLiteral("-dpi"), QStringLiteral("96"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-ac"), QStringLiteral("-noreset")});
        if (!server_.waitForStarted(10000))
            return QStringLiteral("Xvfb did not start: %1").arg(server_.errorString());
        QDeadlineTimer deadline(30000);
        while (!server_.canReadLine()) {
            if (server_.state() == QProcess::NotRunning || deadline.hasExpired())
                return QStringLiteral("Xvfb gave no display number: %1").arg(QString::fromLocal8Bit(log_.readAll()));
            server_.waitForReadyRead(100);
        }
        bool ok = false;
        const int number = server_.readLine().trimmed().toInt(&ok);
        if (!ok)
            return QStringLiteral("Xvfb printed no display number");
        display_ = QStringLiteral(":%1").arg(number);
        return {};
    }

    // Starts Openbox, a window manager that frames windows with a title bar
    // and borders and keeps them on the screen's free area, and waits until
    // it manages the screen. Returns why not, or nothing.
    QString startWindowManager()
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty())
            return QStringLiteral("Openbox is not installed (Debian package openbox)");
        windowManager_.setProcessEnvironment(environment());
        windowManager_.setStandardOutputFile(QProcess::nullDevice());
        windowManager_.setStandardErrorFile(QProcess::nullDevice());
        endsWithTheTest(windowManager_);
        windowManager_.start(openbox, {});
        if (!windowManager_.waitForStarted(10000))
            return QStringLiteral("Openbox did not start: %1").arg(windowManager_.errorString());
        // A window manager that tells the number of desktops manages the screen.
        QDeadlineTimer deadline(30000);
        while (!xdotool({QStringLiteral("get_num_desktops")})) {
            if (deadline.hasExpired())
                return QStringLiteral("Openbox did not take the screen");
            QThread::msleep(100);
        }
        return {};
    }

    // Turns the mouse wheel at a point of the screen, down or up.
    bool wheel(QPoint point, int steps, bool down = true)
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                        QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(steps),
                        QStringLiteral("--delay"), QStringLiteral("50"), down ? QStringLiteral("5") : QStringLiteral("4")})
            .has_value();
    }

    void stop()
    {
        if (windowManager_.state() != QProcess::NotRunning) {
            windowManager_.terminate();
            if (!windowManager_.waitForFinished(5000))
                windowManager_.kill();
        }
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.terminate();
        if (!server_.waitForFinished(10000))
            server_.kill();
        server_.waitForFinished(5000);
    }

    QString display() const { return display_; }

    // The environment a program needs to show its windows here.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("XAUTHORITY"));
        return environment;
    }

    // Runs xdotool with arguments; its output, or nothing when it failed.
    std::optional<QByteArray> xdotool(const QStringList &arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(xdotool_, arguments);
        if (!tool.waitForFinished(10000)) {
            tool.kill();
            tool.waitForFinished(1000);
            return std::nullopt;
        }
        if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return std::nullopt;
        return tool.readAllStandardOutput();
    }

    // The viewable top-level windows whose name matches the regular
    // expression, of process pid when one is given; none when there is none
    // yet.
    QList<std::uint32_t> windows(const QString &namePattern, std::optional<qint64> pid = std::nullopt)
    {
        QList<std::uint32_t> found;
        QStringList arguments{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible")};
        if (pid)
            arguments << QStringLiteral("--pid") << QString::number(*pid);
        arguments << QStringLiteral("--name") << namePattern;
        const std::optional<QByteArray> output = xdotool(arguments);
        if (!output)
            return found;
        for (const QByteArray &line : output->split('\n')) {
            bool ok = false;
            const std::uint32_t id = line.trimmed().toUInt(&ok);
            if (ok)
                found << id;
        }
        return found;
    }

    // Waits for exactly one such window and returns it; 0 when none came.
    std::uint32_t waitForWindow(const QString &namePattern, std::optional<qint64> pid, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        do {
            const QList<std::uint32_t> found = windows(namePattern, pid);
            if (found.size() == 1)
                return found.first();
            QThread::msleep(50);
        } while (!deadline.hasExpired());
        return 0;
    }

    // Waits until no such window shows; false when one still does.
    bool waitForNoWindow(const QString &namePattern, std::optional<qint64> pid, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!windows(namePattern, pid).isEmpty()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    // Where the window's client area is on the screen.
    std::optional<QRect> geometry(std::uint32_t window)
    {
        const std::optional<QByteArray> output =
            xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
        if (!output)
            return std::nullopt;
        int x = -1, y = -1, width = -1, height = -1;
        for (const QByteArray &line : output->split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split('=');
            if (parts.size() != 2)
                continue;
            const int value = parts.at(1).toInt();
            if (parts.at(0) == "X")
                x = value;
            else if (parts.at(0) == "Y")
                y = value;
            else if (parts.at(0) == "WIDTH")
                width = value;
            else if (parts.at(0) == "HEIGHT")
                height = value;
        }
        if (width <= 0 || height <= 0)
            return std::nullopt;
        return QRect(x, y, width, height);
    }

    // Moves a window so that its client area's top left is at the point; true
    // once the window is seen there.
    bool moveWindow(std::uint32_t window, QPoint topLeft)
    {
        if (!xdotool({QStringLiteral("windowmove"), QString::number(window), QString::number(topLeft.x()),
                      QString::number(topLeft.y())}))
            return false;
        QDeadlineTimer deadline(10000);
        do {
            const std::optional<QRect> where = geometry(window);
            if (where && where->topLeft() == topLeft)
                return true;
            QThread::msleep(20);
        } while (!deadline.hasExpired());
        return false;
    }

    // A click at a point of the screen, with the left button unless another
    // is named (3 is the right one). The server takes the move and the click
    // in the order sent; xdotool's --sync would wait for ever when the
    // pointer is already there.
    bool click(QPoint point, int button = 1)
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                        QStringLiteral("click"), QString::number(button)})
            .has_value();
    }

    // Three quick clicks at a point of the screen, as a user selects a whole
    // line of text; the program puts what it selected into the X selection.
    bool tripleClick(QPoint point)
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                        QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"),
                        QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")})
            .has_value();
    }

    // Presses the left button at one point, moves to another with it held
    // and lets go there, as a user selects text by dragging.
    bool drag(QPoint from, QPoint to)
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                        QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                        QString::number(to.x()), QString::number(to.y()), QStringLiteral("mouseup"),
                        QStringLiteral("1")})
            .has_value();
    }

    // Empties an X selection, PRIMARY unless another is named (CLIPBOARD,
    // where a copy goes): the selection is taken by a window that then goes,
    // which leaves it without an owner. A selection made after this is then
    // known to be new once it has an owner again.
    bool clearSelection(const char *selectionName = "PRIMARY")
    {
        int screenNumber = 0;
        const QByteArray name = display_.toLocal8Bit();
        xcb_connection_t *connection = xcb_connect(name.constData(), &screenNumber);
        bool cleared = false;
        if (!xcb_connection_has_error(connection)) {
            const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
            const xcb_window_t owner = xcb_generate_id(connection);
            xcb_create_window(connection, 0, owner, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                              XCB_COPY_FROM_PARENT, 0, nullptr);
            const xcb_atom_t selection = atom(connection, selectionName);
            xcb_set_selection_owner(connection, owner, selection, XCB_CURRENT_TIME);
            xcb_destroy_window(connection, owner);
            cleared = selectionOwner(connection, selection) == XCB_WINDOW_NONE;
        }
        xcb_disconnect(connection);
        return cleared;
    }

    // The text of an X selection, as a program pasting it gets it (PRIMARY
    // with the middle button, CLIPBOARD with Ctrl+V), once some program holds
    // it; nothing when none does within the time.
    std::optional<QByteArray> selectionText(const char *selectionName = "PRIMARY", int timeoutMs = 5000)
    {
        int screenNumber = 0;
        const QByteArray name = display_.toLocal8Bit();
        xcb_connection_t *connection = xcb_connect(name.constData(), &screenNumber);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return std::nullopt;
        }
        QDeadlineTimer deadline(timeoutMs);
        // The program takes the selection when it has handled the clicks,
        // which may be after xdotool has sent them.
        const xcb_atom_t selection = atom(connection, selectionName);
        while (selectionOwner(connection, selection) == XCB_WINDOW_NONE && !deadline.hasExpired())
            QThread::msleep(20);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t requestor = xcb_generate_id(connection);
        xcb_create_window(connection, 0, requestor, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
        const xcb_atom_t property = atom(connection, "VELMORA_TEST_SELECTION");
        xcb_convert_selection(connection, requestor, selection, utf8, property, XCB_CURRENT_TIME);
        xcb_flush(connection);

        // The holder answers with a SelectionNotify once the text is in place.
        bool delivered = false;
        while (!deadline.hasExpired() && !xcb_connection_has_error(connection)) {
            xcb_generic_event_t *event = xcb_poll_for_event(connection);
            if (!event) {
                QThread::msleep(10);
                continue;
            }
            const bool notify = (event->response_type & ~0x80) == XCB_SELECTION_NOTIFY;
            if (notify)
                delivered = reinterpret_cast<xcb_selection_notify_event_t *>(event)->property != XCB_ATOM_NONE;
            std::free(event);
            if (notify)
                break;
        }
        std::optional<QByteArray> text;
        if (delivered) {
            xcb_get_property_reply_t *reply = xcb_get_property_reply(
                connection, xcb_get_property(connection, 1, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                nullptr);
            if (reply && reply->format == 8)
                text = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply));
            std::free(reply);
        }
        xcb_destroy_window(connection, requestor);
        xcb_disconnect(connection);
        return text;
    }

    // The window that has the keyboard focus, as XGetInputFocus tells it
    // (0 for none, 1 for PointerRoot); nothing when the server cannot be asked.
    std::optional<std::uint32_t> inputFocus()
    {
        int screenNumber = 0;
        const QByteArray name = display_.toLocal8Bit();
        xcb_connection_t *connection = xcb_connect(name.constData(), &screenNumber);
        std::optional<std::uint32_t> focus;
        if (!xcb_connection_has_error(connection)) {
            xcb_get_input_focus_reply_t *reply =
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
            if (reply)
                focus = reply->focus;
            std::free(reply);
        }
        xcb_disconnect(connection);
        return focus;
    }

    // Whether keystrokes go to the window now: it or a window inside it has
    // the focus, or the focus is the root (or PointerRoot), which hands them
    // to the window under the pointer, and that is this one. A window shows
    // before its program gives it the focus, and no window manager here
    // hands it over.
    bool hasKeyboard(std::uint32_t window)
    {
        int screenNumber = 0;
        const QByteArray name = display_.toLocal8Bit();
        xcb_connection_t *connection = xcb_connect(name.constData(), &screenNumber);
        bool has = false;
        if (!xcb_connection_has_error(connection)) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            xcb_get_input_focus_reply_t *focusReply =
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
            xcb_window_t focus = focusReply ? focusReply->focus : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
            std::free(focusReply);
            if (focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == root) {
                xcb_query_pointer_reply_t *pointer =
                    xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
                focus = pointer ? pointer->child : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
                std::free(pointer);
            }
            // Up from the focus to the top-level window it lies in.
            while (focus != XCB_WINDOW_NONE && focus != root && focus != window) {
                xcb_query_tree_reply_t *tree =
                    xcb_query_tree_reply(connection, xcb_query_tree(connection, focus), nullptr);
                focus = tree ? tree->parent : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
                std::free(tree);
            }
            has = focus == window && window != XCB_WINDOW_NONE;
        }
        xcb_disconnect(connection);
        return has;
    }

    // Waits until keystrokes go to the window; false when they still do not.
    bool waitForKeyboard(std::uint32_t window, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!hasKeyboard(window)) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // Types text, as the keyboard does, into whatever has the focus.
    bool type(const QString &text)
    {
        return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}).has_value();
    }

    // Presses and releases a key by its X name ("Return").
    bool key(const QString &name) { return xdotool({QStringLiteral("key"), name}).has_value(); }

    // Gives a window the keyboard and presses a key there.
    bool keyInWindow(std::uint32_t window, const QString &name)
    {
        return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window),
                        QStringLiteral("key"), name})
            .has_value();
    }

    // Asks the window to close, as a window manager does for its close
    // button: a WM_DELETE_WINDOW client message. The program decides.
    bool closeWindow(std::uint32_t window)
    {
        int screen = 0;
        const QByteArray name = display_.toLocal8Bit();
        xcb_connection_t *connection = xcb_connect(name.constData(), &screen);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return false;
        }
        const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
        const xcb_atom_t deleteWindow = atom(connection, "WM_DELETE_WINDOW");
        bool sent = false;
        if (protocols != XCB_ATOM_NONE && deleteWindow != XCB_ATOM_NONE) {
            // xcb sends 32 bytes whatever the event's own size is.
            char buffer[32] = {};
            auto *message = reinterpret_cast<xcb_client_message_event_t *>(buffer);
            message->response_type = XCB_CLIENT_MESSAGE;
            message->format = 32;
            message->window = window;
            message->type = protocols;
            message->data.data32[0] = deleteWindow;
            message->data.data32[1] = XCB_CURRENT_TIME;
            const xcb_void_cookie_t cookie =
                xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, buffer);
            xcb_generic_error_t *error = xcb_request_check(connection, cookie);
            sent = error == nullptr;
            std::free(error);
        }
        xcb_disconnect(connection);
        return sent;
    }

    // How many pixels of exactly this colour the window shows in an area of
    // its client coordinates; nothing when they cannot be read.
    std::optional<int> countPixels(std::uint32_t window, QRect area, QRgb colour)
    {
        const std::optional<QImage> shown = image(window, area);
        if (!shown)
            return std::nullopt;
        int count = 0;
        for (int y = 0; y < shown->height(); ++y) {
            for (int x = 0; x < shown->width(); ++x)
                count += shown->pixel(x, y) == (colour | 0xFF000000u);
        }
        return count;
    }

    // What the window shows in an area of its client coordinates; nothing
    // when it cannot be read.
    std::optional<QImage> image(std::uint32_t window, QRect area)
    {
        int screen = 0;
        const QByteArray name = display_.toLocal8Bit();
        xcb_connection_t *connection = xcb_connect(name.constData(), &screen);
        std::optional<QImage> shown;
        if (!xcb_connection_has_error(connection)) {
            const xcb_setup_t *setup = xcb_get_setup(connection);
            xcb_get_image_reply_t *reply = xcb_get_image_reply(
                connection,
                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(area.x()),
                              static_cast<std::int16_t>(area.y()), static_cast<std::uint16_t>(area.width()),
                              static_cast<std::uint16_t>(area.height()), ~0u),
                nullptr);
            // Xvfb's 24-bit screen keeps each pixel in 32 bits, red, green and
            // blue from the high byte down.
            const int length = reply ? xcb_get_image_data_length(reply) : 0;
            if (reply && reply->depth == 24 && length == area.width() * area.height() * 4) {
                const std::uint8_t *data = xcb_get_image_data(reply);
                const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
                shown = QImage(area.size(), QImage::Format_RGB32);
                for (int offset = 0; offset < length; offset += 4) {
                    const std::uint8_t *pixel = data + offset;
                    const int index = offset / 4;
                    const QRgb value =
                        lsbFirst ? qRgb(pixel[2], pixel[1], pixel[0]) : qRgb(pixel[1], pixel[2], pixel[3]);
                    shown->setPixel(index % area.width(), index / area.width(), value);
                }
            }
            std::free(reply);
        }
        xcb_disconnect(connection);
        return shown;
    }

private:
    static xcb_window_t selectionOwner(xcb_connection_t *connection, xcb_atom_t selection)
    {
        xcb_get_selection_owner_reply_t *reply =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
        const xcb_window_t owner = reply ? reply->owner : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
        std::free(reply);
        return owner;
    }

    static xcb_atom_t atom(xcb_connection_t *connection, const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    QTemporaryFile log_;
    QProcess server_;
    QProcess windowManager_;
    QString xdotool_;
    QString display_;
};
