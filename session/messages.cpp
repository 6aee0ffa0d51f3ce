#include "session/messages.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <array>

namespace session {

QString settingsMessage(const QString &message)
{
    // Matched whole, the most specific first; the window's error box says
    // them so too, in the window's translation context.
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
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(QString::fromLatin1(each.pattern)),
                                         QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = pattern.match(message);
        if (match.hasMatch())
            return QCoreApplication::translate("TForm1", each.text).arg(match.captured(1));
    }
    return message;
}

}  // namespace session
