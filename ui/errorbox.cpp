#include "ui/errorbox.h"

#include "settings/error.h"
#include "settings/location.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

#include <array>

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
    // The settings store and the fields speak English alone; their messages
    // are matched whole, the most specific first, and said again.
    struct Known {
        const char *pattern;
        const char *text;
    };
    static const std::array<Known, 9> known{{
        {"'(.*)' is not a valid integer value", QT_TRANSLATE_NOOP("TForm1", "'%1' is not a valid integer value")},
        {"Unable to write to (.*): it could not be read at start-up",
         QT_TRANSLATE_NOOP("TForm1", "Unable to write to %1: it could not be read at start-up")},
        {"Unable to write to (.*): it could not be read",
         QT_TRANSLATE_NOOP("TForm1", "Unable to write to %1: it could not be read")},
        {"Unable to write to (.*)", QT_TRANSLATE_NOOP("TForm1", "Unable to write to %1")},
        {"Unable to open (.*): the file does not exist",
         QT_TRANSLATE_NOOP("TForm1", "Unable to open %1: the file does not exist")},
        {"Unable to open (.*): it is a folder", QT_TRANSLATE_NOOP("TForm1", "Unable to open %1: it is a folder")},
        {"Unable to open (.*): the file cannot be read",
         QT_TRANSLATE_NOOP("TForm1", "Unable to open %1: the file cannot be read")},
        {"Unable to open (.*): it is not a text file",
         QT_TRANSLATE_NOOP("TForm1", "Unable to open %1: it is not a text file")},
        {"Unable to open (.*): it holds no satellites, transponders or LNBs",
         QT_TRANSLATE_NOOP("TForm1", "Unable to open %1: it holds no satellites, transponders or LNBs")},
    }};
    for (const Known &each : known) {
        const QRegularExpression pattern(
            QRegularExpression::anchoredPattern(QString::fromLatin1(each.pattern)),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = pattern.match(message);
        if (match.hasMatch())
            return QCoreApplication::translate("TForm1", each.text).arg(match.captured(1));
    }
    return message;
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
