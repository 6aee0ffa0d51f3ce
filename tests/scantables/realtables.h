#pragma once

// The package's own tables, which the reader's tests, the window's tests and
// the end-to-end tests read, and what a person read off them by hand.

#include "engine/model.h"
#include "scantables/scantable.h"

#include <QDir>
#include <QString>

#include <string_view>
#include <vector>

namespace realtables {

inline QString text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString folder()
{
    return text(scantables::kSystemFolder);
}

// Why the tests that need the package cannot run, or nothing.
inline QString missing()
{
    if (QDir(folder()).exists(QStringLiteral("Turksat-42.0E")))
        return {};
    return QStringLiteral("the transponder tables are not installed in %1 (Debian package %2)")
        .arg(folder(), text(scantables::kPackage));
}

// Turksat-42.0E's four, read off the file: the highest symbol rate of each
// band and polarisation, in frequency order.
inline const std::vector<engine::Transponder> &turksatFour()
{
    static const std::vector<engine::Transponder> four{
        {10970, "H", 30000},
        {11083, "V", 8888},
        {11996, "V", 26000},
        {12563, "H", 24000},
    };
    return four;
}

inline constexpr const char *kTurksatName = "TURKSAT 42E";

}  // namespace realtables

#define REQUIRE_REAL_TABLES()                                                                                          \
    do {                                                                                                               \
        const QString why = realtables::missing();                                                                     \
        if (!why.isEmpty())                                                                                            \
            QFAIL(qPrintable(why));                                                                                    \
    } while (false)
