#pragma once

// The package's own tables, which the reader's tests, the window's tests and
// the end-to-end tests read, and what a person read off them by hand. Plain
// C++, so that the reader's checks without Qt use it as the Qt tests do.

#include "engine/model.h"
#include "scantables/scantable.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace realtables {

inline std::string folder()
{
    return std::string(scantables::kSystemFolder);
}

// Why the tests that need the package cannot run, or nothing.
inline std::string missing()
{
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::path(folder()) / "Turksat-42.0E", error))
        return {};
    return "the transponder tables are not installed in " + folder() + " (Debian package " +
           std::string(scantables::kPackage) + ")";
}

// Turksat-42.0E's four, read off the file: the highest symbol rate of each
// band and polarisation, in frequency order.
inline const std::vector<engine::Transponder> &turksatFour()
{
    // clang-format off
    static const std::vector<engine::Transponder> four{
        {10970, "H", 30000},
        {11083, "V", 8888},
        {11996, "V", 26000},
        {12563, "H", 24000},
    };
    // clang-format on
    return four;
}

inline constexpr const char *kTurksatName = "TURKSAT 42E";

}  // namespace realtables

// A test that needs the package fails without it, in Qt Test and in the
// checks without Qt alike; on Windows, which has no such package, the check
// is skipped unless Wine shows it the host's.
#ifdef QT_TESTLIB_LIB
#include <QTest>
#define REQUIRE_REAL_TABLES()                                                                                          \
    do {                                                                                                               \
        const std::string why = realtables::missing();                                                                 \
        if (!why.empty())                                                                                              \
            QFAIL(why.c_str());                                                                                        \
    } while (false)
#else
#include "tests/support/check.h"
#ifdef _WIN32
#define REQUIRE_REAL_TABLES()                                                                                          \
    do {                                                                                                               \
        const std::string why = realtables::missing();                                                                 \
        if (!why.empty())                                                                                              \
            ::check::skip(why);                                                                                        \
    } while (false)
#else
#define REQUIRE_REAL_TABLES()                                                                                          \
    do {                                                                                                               \
        const std::string why = realtables::missing();                                                                 \
        if (!why.empty())                                                                                              \
            throw ::check::Failure{why};                                                                               \
    } while (false)
#endif
#endif
