#pragma once

// The program's error box: a critical message with one OK button, titled with
// the program's name. The window shows it when a handler fails, and main()
// when the program cannot start.

#include <QString>

#include <exception>

class QWidget;

namespace ui {

// The title of every error box: the executable's name up to its first dot,
// capitalised, the rest in lower case. The name is taken from the
// executable's path as the system holds it.
QString programTitle();
// A message of the settings or of a field, which are in English, in the
// language in effect; a message it does not know is returned as it is.
QString shownMessage(const QString &message);
// The message as the error box shows it, in the language in effect: a full
// stop is added when the last character sorts after ".".
QString errorBoxText(const QString &message);

// Opens the box over parent and returns when it is closed.
void showErrorBox(QWidget *parent, const QString &message);

// Runs a handler; a failure ends it and shows its message in the error box
// over parent. Returns whether the handler ran to its end.
template <typename Handler>
bool guarded(QWidget *parent, Handler handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &failure) {
        showErrorBox(parent, QString::fromUtf8(failure.what()));
    }
    return false;
}

}  // namespace ui
