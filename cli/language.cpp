#include "cli/language.h"

#include <QCoreApplication>
#include <QTranslator>

namespace cli {

QString languageCode(const std::string &configKey, const QStringList &uiLanguages)
{
    if (configKey == "en" || configKey == "tr")
        return QString::fromStdString(configKey);
    // "tr-TR", "tr_TR" and "tr" all name Turkish; English ends the search
    // as any language the program has does.
    for (const QString &name : uiLanguages) {
        const QString code = name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        if (code == QLatin1String("en") || code == QLatin1String("tr"))
            return code;
    }
    return QStringLiteral("en");
}

void installTranslators(const QString &code)
{
    if (code == QLatin1String("en"))
        return;
    auto *own = new QTranslator(QCoreApplication::instance());
    auto *qt = new QTranslator(QCoreApplication::instance());
    // Both are built into the program; one missing leaves it in English.
    if (!own->load(QStringLiteral(":/i18n/velmora_%1.qm").arg(code)) ||
        !qt->load(QStringLiteral(":/i18n/qtbase_%1.qm").arg(code)))
        return;
    QCoreApplication::installTranslator(qt);
    QCoreApplication::installTranslator(own);
}

}  // namespace cli
