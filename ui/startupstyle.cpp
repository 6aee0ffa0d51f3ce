#include "ui/startupstyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include <optional>

namespace ui {

namespace {

// Asks the base style for the icon the first time the icon is used, and
// from then on hands each question to that icon.
class DeferredIconEngine : public QIconEngine {
public:
    DeferredIconEngine(QStyle *base, QStyle::StandardPixmap which, bool rightToLeft)
        : base_(base), which_(which), rightToLeft_(rightToLeft)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    // The style's icon is never null, and asking must not read it.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("ui::DeferredIconEngine"); }
    QIconEngine *clone() const override
    {
        auto *copy = new DeferredIconEngine(base_, which_, rightToLeft_);
        copy->icon_ = icon_;
        return copy;
    }

private:
    const QIcon &icon()
    {
        if (!icon_) {
            // The style may be gone at the application's end; an empty icon then.
            icon_ = QIcon();
            if (base_) {
                QStyleOption option;
                option.direction = rightToLeft_ ? Qt::RightToLeft : Qt::LeftToRight;
                icon_ = base_->standardIcon(which_, &option);
            }
        }
        return *icon_;
    }

    QPointer<QStyle> base_;
    QStyle::StandardPixmap which_;
    bool rightToLeft_;
    std::optional<QIcon> icon_;
};

}  // namespace

StartupStyle::StartupStyle(QStyle *base) : QProxyStyle(base) {}

QIcon StartupStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    if (icon != SP_ToolBarHorizontalExtensionButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    // The direction the style itself would take, read now.
    const bool rightToLeft = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    return QIcon(new DeferredIconEngine(baseStyle(), icon, rightToLeft));
}

void useStartupStyle()
{
    QStyle *present = QApplication::style();
    if (qobject_cast<StartupStyle *>(present))
        return;
    // The present style moves into the new one, so that nothing is made twice.
    QApplication::setStyle(new StartupStyle(present));
}

}  // namespace ui
