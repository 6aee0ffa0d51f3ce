#include "ui/windowplace.h"

#include "ui/fields.h"

#include <QLayout>
#include <QMenuBar>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace ui {

WindowPlace::WindowPlace(QWidget *window) : window_(window)
{
    // The client area of a 523 x 706 window with the usual frame, below the
    // menu bar; the menu bar keeps the system's menu font.
    client_ = new QWidget;
    client_->setObjectName(QStringLiteral("ClientArea"));
    client_->setFixedSize(kClientSize);
    client_->setFont(fontOf(QStringLiteral("Verdana"), QFont::SansSerif, 11));
    client_->setBackgroundRole(QPalette::Window);
    scrollArea_ = new QScrollArea(window);
    scrollArea_->setObjectName(QStringLiteral("ClientScrollArea"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setBackgroundRole(QPalette::Window);
    scrollArea_->setWidget(client_);
    menuBar_ = new QMenuBar(window);
    menuBar_->setObjectName(QStringLiteral("MenuBar"));
    // The window is never larger than the client area and the menu bar as
    // the layout places it, whose height there can differ from its size hint.
    scrollArea_->setMaximumSize(kClientSize);
    auto *column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setMenuBar(menuBar_);
    column->addWidget(scrollArea_);
    column->setSizeConstraint(QLayout::SetMinAndMaxSize);
}

void WindowPlace::fitToScreen(const QMargins &frame)
{
    // The layout sets the window's largest size: no larger than it needs.
    window_->layout()->activate();
    const QSize natural = window_->maximumSize();
    const QRect available = window_->screen()->availableGeometry();
    // Too small a screen: the window takes what there is, and its controls scroll.
    const QSize size = natural.boundedTo(available.size().shrunkBy(frame));
    window_->resize(size);
    const QSize outer = size.grownBy(frame);
    QPoint place = kPlace;
    place.setX(std::max(available.left(), std::min(place.x(), available.right() + 1 - outer.width())));
    place.setY(std::max(available.top(), std::min(place.y(), available.bottom() + 1 - outer.height())));
    window_->move(place);
}

void WindowPlace::fitFramed()
{
    const QRect inner = window_->geometry();
    const QRect outer = window_->frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    if (!frame.isNull() && !window_->screen()->availableGeometry().contains(outer))
        fitToScreen(frame);
}

}  // namespace ui
