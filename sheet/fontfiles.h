#pragma once

// The font files the sheet embeds, best first: each a regular face and its
// bold one, with the Turkish letters the names may hold (İ ı Ş ş Ğ ğ). The
// sheet takes the first whose regular face is there.

#include <QString>

#include <vector>

namespace sheet {

struct FontFiles {
    QString regular;
    QString bold;  // may be missing: the regular face is then drawn bold
};

std::vector<FontFiles> fontFiles();

}  // namespace sheet
