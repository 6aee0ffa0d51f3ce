#include "session/pathtext.h"

#include <QFile>
#include <QStringList>

#include <system_error>

namespace session {

namespace fs = std::filesystem;

namespace {

bool isThere(const fs::path &path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

QString nameText(const fs::path &name)
{
    const std::string &bytes = name.native();
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

fs::path pathOfBytes(const QByteArray &bytes)
{
    return fs::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

QString pathText(const fs::path &path)
{
    return nameText(path);
}

fs::path pathOfText(const QString &text)
{
    const fs::path direct = pathOfBytes(QFile::encodeName(text));
    if (text.isEmpty() || isThere(direct))
        return direct;
    fs::path found = text.startsWith(QLatin1Char('/')) ? fs::path("/") : fs::path();
    bool matching = true;
    for (const QString &name : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const fs::path own = pathOfBytes(QFile::encodeName(name));
        // Only a name that is not UTF-8 shows as other bytes than its text's,
        // and it shows with U+FFFD in it.
        if (matching && !isThere(found / own) && name.contains(QChar::ReplacementCharacter)) {
            matching = false;
            std::error_code error;
            for (fs::directory_iterator entry(found.empty() ? fs::path(".") : found, error), end;
                 !error && entry != end; entry.increment(error)) {
                const fs::path entryName = entry->path().filename();
                if (nameText(entryName) == name) {
                    found /= entryName;
                    matching = true;
                    break;
                }
            }
            if (matching)
                continue;
        }
        found /= own;
    }
    return found;
}

}  // namespace session
