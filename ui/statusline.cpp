#include "ui/statusline.h"

#include "ui/fields.h"

namespace ui {

StatusLine::StatusLine(QWidget *parent) : QLabel(parent)
{
    // All the room between the LNB panels and the foot of the client area:
    // five lines, read from the top.
    placed(this, QStringLiteral("StatusLine"), 24, 597, 473, 69);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
    // Device paths and messages are shown as they are, never read as markup.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void StatusLine::setPortInUse(int comNumber, const QString &device)
{
    portInUse_ = QStringLiteral("COM%1 (%2)").arg(comNumber).arg(device);
}

void StatusLine::report(const Words &what, Unsent unsent, const QString &nextStart)
{
    what_ = what;
    unsent_ = unsent;
    nextStart_ = nextStart;
    QString text = tr("%1: %2").arg(portInUse_, what_.said());
    if (unsent == Unsent::ChangedDuringUpload)
        text += tr("; changed during the upload: press Send to load it");
    else if (unsent == Unsent::ChangedSince)
        text += tr("; changed since: press Send to load it");
    if (!nextStart.isEmpty())
        text += tr("; %1 is used from the next start").arg(nextStart);
    setText(text);
    setToolTip(text);
}

void StatusLine::retranslate()
{
    if (!text().isEmpty())
        report(what_, unsent_, nextStart_);
}

}  // namespace ui
