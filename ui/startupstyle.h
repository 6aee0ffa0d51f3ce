#pragma once

// The application's style as it is, except that the icon of a menu bar's
// overflow button is read only when it is first drawn. A menu bar asks for
// that icon as it is made, and the first image read with its format guessed
// loads every image format plug-in: work that would otherwise come before
// the window is shown, for a button that shows only when the menus do not fit.

#include <QProxyStyle>

namespace ui {

class StartupStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Wraps base, which it takes over.
    explicit StartupStyle(QStyle *base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

// Makes the application's present style a StartupStyle; a call once it is
// one changes nothing.
void useStartupStyle();

}  // namespace ui
