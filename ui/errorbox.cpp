#include "ui/errorbox.h"

#include "session/messages.h"
#include "settings/error.h"
#include "settings/location.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace ui {

QString programTitle()
{
    QString fileName;
    try {
        fileName = QString::fromStdString(settings::displayPath(settings::executablePath().filename()));
    } catch (const settings::Error &) {
        // Where the system cannot tell, the name the program was started by.
        fileName = QFileInfo(QCoreApplication::arguments().value(0)).fileName();
    }
    const QString name = fileName.section(u'.', 0, 0);
    return name.left(1).toUpper() + name.mid(1).toLower();
}

QString shownMessage(const QString &message)
{
    return session::settingsMessage(message);
}

QString errorBoxText(const QString &message)
{
    const QString shown = shownMessage(message);
    if (!shown.isEmpty() && shown.back() > u'.')
        return shown + u'.';
    return shown;
}

void showErrorBox(QWidget *parent, const QString &message)
{
    // A modal box runs its own event loop, so the serial poll and the blink
    // keep running while it is open.
    QMessageBox box(QMessageBox::Critical, programTitle(), errorBoxText(message), QMessageBox::Ok, parent);
    // Messages quote what the user typed or the file held, never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace ui
