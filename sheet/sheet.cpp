/*
 * Draws a configuration onto a single PDF page: a title, a table of satellites with their
 * transponders, a table of LNBs and, when there was one, the last upload. Sheet::write sets up the
 * paper first, then hands a painter to Page, whose running height places each line and row under
 * the one before, so the order of the calls is the order on the page. Fonts come through fontOf
 * from one pair of families found on first use and kept for the run. The PDF goes through a
 * QSaveFile, which puts it at its path only when it is committed at the end.
 */
#include "sheet/sheet.h"

#include "sheet/fontfiles.h"
#include "settings/codepage.h"
#include "text/version.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringList>

#include <utility>
#include <vector>

namespace sheet {

namespace {

// The program's 8-bit text as characters, as the window shows it and as the
// meter shows the bytes sent.
QString fromBytes(const std::string &bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    // One byte gives one QChar, so the size reserved is exact. The cast matters where char is
    // signed: byte 0xFD would otherwise reach unicodeOf as a negative number.
    for (const char byte : bytes)
        text += QChar(settings::unicodeOf(static_cast<unsigned char>(byte)));
    return text;
}

// Family names as the font database knows them, not file paths. The two are often the same name,
// since a regular and a bold face usually share a family; setBold in fontOf then picks the face.
struct Families {
    QString regular;
    QString bold;  // the regular one where no bold face was found
};

// The first font of fontFiles() that is there, added once per run, so that
// the PDF embeds it whatever fonts the platform offers (the offscreen one
// on Windows offers none of its own).
const Families &families()
{
    // A local static, so the lambda runs on the first call only. That call uses the font database
    // and so needs the GUI application object to exist.
    static const Families found = [] {
        const auto add = [](const QString &file) {
            if (!QFile::exists(file))
                return QString();
            // A file that cannot be loaded as a font gives the id -1, for which the list of
            // families is empty, so it counts the same as a missing file.
            const QStringList names = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(file));
            return names.isEmpty() ? QString() : names.constFirst();
        };
        for (const FontFiles &files : fontFiles()) {
            const QString regular = add(files.regular);
            // Without its regular face a pair is passed over whole, even if its bold file is
            // there.
            if (regular.isEmpty())
                continue;
            const QString bold = add(files.bold);
            return Families{regular, bold.isEmpty() ? regular : bold};
        }
        // None there: what the platform has, which may lack a Turkish letter.
        const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        return Families{system, system};
    }();
    return found;
}

// A font of the sheet at a size in points, which the painter's device turns into its own units, so
// the size on paper does not depend on the resolution.
QFont fontOf(double points, bool bold)
{
    QFont font(bold ? families().bold : families().regular);
    font.setPointSizeF(points);
    font.setBold(bold);
    // Drawn as outlines in the PDF's own units, not fitted to a screen.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Any letter spacing turns the ligatures off, so that "off" is copied and
    // searched in the PDF as three letters, not o and the ff ligature.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    return font;
}

// Off leaves the switch for the last return, so a value outside the three modes reads "off" too.
QString toneText(engine::Tone22k mode)
{
    switch (mode) {
    case engine::Tone22k::On: return QCoreApplication::translate("sheet", "on");
    case engine::Tone22k::Auto: return QCoreApplication::translate("sheet", "auto");
    case engine::Tone22k::Off: break;
    }
    return QCoreApplication::translate("sheet", "off");
}

// A fixed pattern, the same in every language, in the time zone the QDateTime itself carries;
// nothing is converted here.
QString timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The shares of a table's columns add up to 1, which makes its rows as wide as the rules and the
// shading. Widening one column means narrowing another.
struct Column {
    QString heading;
    double share;  // of the page's width
    Qt::Alignment alignment;
};

// The page drawn from top to bottom, in device units; a row of a table at a
// time.
class Page {
public:
    Page(QPainter &painter, double width, double dotsPerMm)
        : painter_(painter), width_(width), dotsPerMm_(dotsPerMm)
    {
    }

    double mm(double millimetres) const { return millimetres * dotsPerMm_; }

    // The height is measured against the painter's device: metrics made without it would be in
    // screen units, far too small at the PDF's resolution.
    void line(const QString &text, const QFont &font, double spaceAfterMm = 1.0)
    {
        painter_.setFont(font);
        const double height = QFontMetricsF(font, painter_.device()).height();
        painter_.drawText(QRectF(0, y_, width_, height), Qt::AlignLeft | Qt::AlignVCenter, text);
        y_ += height + mm(spaceAfterMm);
    }

    void space(double millimetres) { y_ += mm(millimetres); }

    void heading(const std::vector<Column> &columns)
    {
        std::vector<QString> cells;
        for (const Column &column : columns)
            cells.push_back(column.heading);
        row(columns, cells, fontOf(8, true), false);
        rule(0.3);
    }

    // Cells match columns by position, and a column without a cell is left blank. The shading is
    // painted first, as it would cover the text otherwise.
    void row(const std::vector<Column> &columns, const std::vector<QString> &cells, const QFont &font, bool shaded)
    {
        painter_.setFont(font);
        // A fixed height, whatever the font's line spacing (Segoe UI's is a
        // third taller than DejaVu Sans'), so that the page holds the table.
        const double height = mm(4.6);
        if (shaded)
            painter_.fillRect(QRectF(0, y_, width_, height), QColor(236, 236, 236));
        double x = 0;
        const double padding = mm(1.5);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const double cellWidth = columns[i].share * width_;
            // Padding is taken off both sides: on A4, 174 mm between the margins, a share of 0.08
            // is 13.92 mm wide and leaves 10.92 mm for text.
            painter_.drawText(QRectF(x + padding, y_, cellWidth - 2 * padding, height),
                              columns[i].alignment | Qt::AlignVCenter, i < cells.size() ? cells[i] : QString());
            x += cellWidth;
        }
        y_ += height;
    }

    // Drawn at the current height without moving it, so the line sits on the border between the
    // row above and whatever comes next.
    void rule(double widthMm)
    {
        painter_.setPen(QPen(Qt::black, mm(widthMm)));
        painter_.drawLine(QPointF(0, y_), QPointF(width_, y_));
    }

private:
    QPainter &painter_;
    double width_;
    double dotsPerMm_;
    // The top of the next thing to be drawn, counted from the upper margin. It only grows, and
    // nothing here begins a new page.
    double y_ = 0;
};

}  // namespace

// Only the US system gets Letter; the UK's imperial system is a separate value in QLocale and gets
// A4.
QPageSize::PageSizeId paperFor(const QLocale &locale)
{
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
}

Sheet::Sheet(SheetInput input) : input_(std::move(input)) {}

// Interrupted leaves the switch for the last return. The values go into one arg call, so a
// translation may put %1, %2 and %3 in another order.
QString Sheet::outcomeText(const UploadOutcome &upload)
{
    const engine::UploadSummary &summary = upload.summary;
    const QString slot = QString::number(summary.lastSlot);
    const QString acknowledged = QString::number(summary.acknowledgements);
    const QString all = QString::number(engine::kSlotCount);
    switch (upload.ending) {
    case UploadOutcome::Ending::Complete:
        return QCoreApplication::translate("sheet", "%1 of %2 frames acknowledged").arg(acknowledged, all);
    case UploadOutcome::Ending::NoAnswer:
        return QCoreApplication::translate(
                   "sheet", "no answer from the meter after the frame of slot %1: %2 of %3 frames acknowledged")
            .arg(slot, acknowledged, all);
    case UploadOutcome::Ending::PortLost:
        return QCoreApplication::translate(
                   "sheet", "the port was lost after the frame of slot %1: %2 of %3 frames acknowledged")
            .arg(slot, acknowledged, all);
    case UploadOutcome::Ending::PortNotOpened:
        return QCoreApplication::translate("sheet", "the port could not be opened: nothing was sent");
    case UploadOutcome::Ending::Interrupted: break;
    }
    return QCoreApplication::translate("sheet",
                                       "interrupted after the frame of slot %1: %2 of %3 frames acknowledged")
        .arg(slot, acknowledged, all);
}

// Returns false on failure, with the reason in why unless that is null. Each early return drops
// the QSaveFile uncommitted, so a sheet already at path stays as it was.
bool Sheet::write(const QString &path, QString *why) const
{
    QSaveFile file(path);
    const auto failed = [&file, why] {
        if (why)
            *why = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    {
        // The writer and painter live in this inner block so that both are gone, and the PDF
        // complete, before the file is committed.
        QPdfWriter writer(&file);
        const QString name = QFileInfo(input_.fileName).fileName();
        writer.setTitle(name);
        writer.setCreator(QStringLiteral("Velmora Downloader %1").arg(QLatin1String(text::kProgramVersion)));
        // Resolution, paper and margins are set before the painter begins, because begin starts
        // the first page with them.
        writer.setResolution(600);
        writer.setPageSize(QPageSize(input_.paper));
        // Letter is 18 mm shorter than A4: the margins and rows leave room for
        // the whole sheet, the last upload included, on either.
        writer.setPageMargins(QMarginsF(18, 12, 18, 12), QPageLayout::Millimeter);
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (why)
                *why = QCoreApplication::translate("sheet", "the PDF could not be drawn");
            return false;
        }
        // The width is that between the margins: 174 mm on A4 is about 4110 units at 600 dpi, or
        // 23.6 units to the millimetre.
        Page page(painter, writer.width(), writer.resolution() / 25.4);
        const engine::Configuration &config = input_.configuration;

        page.line(name, fontOf(16, true), 1.0);
        page.line(QCoreApplication::translate("sheet", "Written %1 by Velmora Downloader %2")
                      .arg(timeText(input_.time), QLatin1String(text::kProgramVersion)),
                  fontOf(9, false), 6.0);

        page.line(QCoreApplication::translate("sheet", "Satellites and transponders"), fontOf(11, true), 1.5);
        const std::vector<Column> satelliteColumns{
            {QCoreApplication::translate("sheet", "Satellite"), 0.13, Qt::AlignRight},
            {QCoreApplication::translate("sheet", "Name"), 0.23, Qt::AlignLeft},
            {QCoreApplication::translate("sheet", "TP"), 0.08, Qt::AlignRight},
            {QCoreApplication::translate("sheet", "Frequency (MHz)"), 0.19, Qt::AlignRight},
            {QCoreApplication::translate("sheet", "Polarisation"), 0.16, Qt::AlignLeft},
            {QCoreApplication::translate("sheet", "Symbol rate (kS/s)"), 0.21, Qt::AlignRight},
        };
        page.heading(satelliteColumns);
        const QFont cellFont = fontOf(8.5, false);
        // Satellites, transponders and LNBs are numbered from 1 in the configuration's arrays too,
        // so the loops run up to and including the count. Shading goes by satellite, which makes
        // all rows of an even one a single band.
        for (int s = 1; s <= engine::kSatelliteCount; ++s) {
            for (int t = 1; t <= engine::kTransponderCount; ++t) {
                const engine::Transponder &tp = config.tpTable[s][t];
                // Each satellite named once, on its first transponder's row.
                page.row(satelliteColumns,
                         {t == 1 ? QString::number(s) : QString(), t == 1 ? fromBytes(config.satNames[s]) : QString(),
                          QString::number(t), QString::number(tp.Frequency), fromBytes(tp.Polarisation),
                          QString::number(tp.SymbolRate)},
                         cellFont, s % 2 == 0);
            }
        }
        page.rule(0.3);
        page.space(7);

        page.line(QCoreApplication::translate("sheet", "LNBs"), fontOf(11, true), 1.5);
        const std::vector<Column> lnbColumns{
            {QCoreApplication::translate("sheet", "LNB"), 0.08, Qt::AlignRight},
            {QCoreApplication::translate("sheet", "Name"), 0.24, Qt::AlignLeft},
            {QCoreApplication::translate("sheet", "Low LOF (MHz)"), 0.17, Qt::AlignRight},
            {QCoreApplication::translate("sheet", "Switch (MHz)"), 0.17, Qt::AlignRight},
            {QCoreApplication::translate("sheet", "High LOF (MHz)"), 0.17, Qt::AlignRight},
            {QCoreApplication::translate("sheet", "22 kHz"), 0.17, Qt::AlignLeft},
        };
        page.heading(lnbColumns);
        for (int n = 1; n <= engine::kLnbCount; ++n) {
            const engine::LnbSetting &lnb = config.lnbs[n];
            // The preset is looked up with LowLof as stored. That field holds both the frequency
            // and the 22 kHz mode, so the row below takes it apart with lof and mode.
            const std::optional<int> preset = engine::findMduPreset(lnb.LowLof, lnb.SwitchFreq, lnb.HighLof);
            // A preset is named by its label, as its panel and show name it,
            // and sends no 22 kHz mode of its own.
            const QString lnbName =
                preset ? QCoreApplication::translate("sheet", "preset %1")
                             .arg(QLatin1String(engine::kMduPresets[static_cast<std::size_t>(*preset)].label))
                       : fromBytes(lnb.Name);
            page.row(lnbColumns,
                     {QString::number(n), lnbName, QString::number(engine::LnbWord::lof(lnb.LowLof)),
                      QString::number(lnb.SwitchFreq), QString::number(lnb.HighLof),
                      preset ? QStringLiteral("-") : toneText(engine::LnbWord::mode(lnb.LowLof))},
                     cellFont, n % 2 == 0);
        }
        page.rule(0.3);

        if (input_.upload) {
            const UploadOutcome &upload = *input_.upload;
            page.space(7);
            page.line(QCoreApplication::translate("sheet", "Last upload"), fontOf(11, true), 1.5);
            // The device is added only where it says more: port "ttyUSB0" on "/dev/ttyUSB0" gives
            // "ttyUSB0 (/dev/ttyUSB0)", while "COM3" on "COM3" gives just "COM3".
            const QString port = upload.port.isEmpty() || upload.port == upload.device
                                     ? upload.device
                                     : QStringLiteral("%1 (%2)").arg(upload.port, upload.device);
            page.line(QCoreApplication::translate("sheet", "Port: %1").arg(port), cellFont);
            page.line(QCoreApplication::translate("sheet", "Started: %1").arg(timeText(upload.started)), cellFont);
            page.line(QCoreApplication::translate("sheet", "Time: %1 ms").arg(upload.summary.elapsedMs), cellFont);
            page.line(QCoreApplication::translate("sheet", "Result: %1").arg(outcomeText(upload)), fontOf(8.5, true));
        }
        // Ended here rather than by the destructor, which could not report a failure.
        if (!painter.end()) {
            if (why)
                *why = QCoreApplication::translate("sheet", "the PDF could not be drawn");
            return false;
        }
    }
    // An earlier failed write, as on a full disk, also makes the commit fail.
    if (!file.commit())
        return failed();
    return true;
}

}  // namespace sheet
