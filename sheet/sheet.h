#pragma once

// The sheet of what was sent: one PDF page with the configuration of a file
// (the eight satellites with their transponders, the four LNBs) and, after
// an upload, where it went and how it ended, for the installer's records.
// Texts are in the language in effect; names are shown as the meter gets
// them, through the program's code page. Drawing text takes a
// QGuiApplication (the offscreen platform will do).

#include "engine/model.h"
#include "engine/transferlog.h"

#include <QDateTime>
#include <QLocale>
#include <QPageSize>
#include <QString>

#include <optional>

namespace sheet {

// How an upload went, as the sheet says it.
struct UploadOutcome {
    enum class Ending { Complete, NoAnswer, PortLost, PortNotOpened, Interrupted };

    Ending ending = Ending::Complete;
    QString port;    // the port-list entry ("COM3") or the device as given
    QString device;  // the device opened
    QDateTime started;
    engine::UploadSummary summary;  // frames, acknowledgements, the last slot, the time
};

// A4, or Letter where the locale measures in US units (the United States
// and the few others whose paper is Letter).
QPageSize::PageSizeId paperFor(const QLocale &locale);

struct SheetInput {
    engine::Configuration configuration;
    QString fileName;  // the configuration's file; the sheet shows its name
    QDateTime time;    // when the sheet is written
    std::optional<UploadOutcome> upload;
    QPageSize::PageSizeId paper = paperFor(QLocale::system());
};

class Sheet {
public:
    explicit Sheet(SheetInput input);

    // Writes the PDF to path whole, or leaves what was there; on failure
    // why holds the system's reason.
    bool write(const QString &path, QString *why = nullptr) const;

    // The line the sheet gives an upload's ending ("64 of 64 frames
    // acknowledged"), in the language in effect.
    static QString outcomeText(const UploadOutcome &upload);

private:
    SheetInput input_;
};

}  // namespace sheet
