#pragma once

// Where the main window's parts go: the client area, of the size the form
// designer gave it, below the menu bar, in an area that scrolls when the
// screen is too small for the window; and the window at its own place on
// the screen when it fits there, else within the screen's available area.

#include <QMargins>
#include <QPoint>
#include <QSize>

class QMenuBar;
class QScrollArea;
class QWidget;

namespace ui {

class WindowPlace {
public:
    // The client area's size and the window's place on a screen that holds it.
    static constexpr QSize kClientSize{507, 668};
    static constexpr QPoint kPlace{498, 177};
    // The title bar and borders the window manager adds, until it says what
    // they are: about what most draw at 100 %.
    static constexpr QMargins kUsualFrame{8, 31, 8, 8};

    // Lays window out as a column: the menu bar, then the client area.
    explicit WindowPlace(QWidget *window);

    QWidget *clientArea() const { return client_; }
    QMenuBar *menuBar() const { return menuBar_; }

    // Sizes and places the window within the screen's available area, at
    // its own place when it fits there; frame is the title bar and borders
    // around the client area.
    void fitToScreen(const QMargins &frame = kUsualFrame);
    // Once the window manager has framed the window: fitted again with its
    // real frame when it does not fit the screen with it.
    void fitFramed();

private:
    QWidget *window_;
    QWidget *client_;
    QScrollArea *scrollArea_;
    QMenuBar *menuBar_;
};

}  // namespace ui
