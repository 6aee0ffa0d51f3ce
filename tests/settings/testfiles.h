#pragma once

// Small file helpers for the tests that work on real settings files in a
// temporary folder: the settings tests and the end-to-end tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <filesystem>

// The bytes of a literal, NUL bytes inside it included.
template <std::size_t N>
QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

inline std::filesystem::path toPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Everything in a folder, hidden files included, so that a leftover
// temporary file is seen.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The file a save of the defaults creates: every section in order, CR LF.
inline QByteArray defaultFile()
{
    QByteArray text = "[COMPORT]\r\nPORT=0\r\n[SATLIST]\r\n";
    for (int s = 1; s <= 8; ++s)
        text += "NO" + QByteArray::number(s) + "=TURKSAT\r\n";
    for (int s = 1; s <= 8; ++s) {
        text += "[TPLIST" + QByteArray::number(s) + "]\r\n";
        for (int t = 1; t <= 4; ++t) {
            const QByteArray n = QByteArray::number(t);
            text += "FREQ" + n + "=11919\r\nPOL" + n + "=V\r\nBAUD" + n + "=24444\r\n";
        }
    }
    text += "[LNBLIST1]\r\nNAME=UNIVERSAL\r\nLLOF=9750\r\nSW=11700\r\nHLOF=10600\r\n";
    for (int n = 2; n <= 4; ++n)
        text += "[LNBLIST" + QByteArray::number(n) + "]\r\nNAME=UNIVERS\r\nLLOF=9750\r\nSW=11700\r\nHLOF=10600\r\n";
    return text;
}
