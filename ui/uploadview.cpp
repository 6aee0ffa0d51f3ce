#include "ui/uploadview.h"

#include "engine/image.h"
#include "ports/portinuse.h"
#include "serial/commportdriver.h"
#include "session/checks.h"
#include "session/statustext.h"
#include "ui/configurationview.h"
#include "ui/errorbox.h"
#include "ui/fielderror.h"
#include "ui/maincontrols.h"
#include "ui/statusreporter.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

namespace ui {

UploadView::UploadView(Controls controls, session::Upload &upload, TCommPortDriver &cpd,
                       const ports::PortInUse &portInUse, session::SentState &sent, StatusReporter &status,
                       const ConfigurationView &view)
    : controls_(controls), upload_(upload), cpd_(cpd), portInUse_(portInUse), sent_(sent), status_(status), view_(view)
{
    QObject::connect(&upload_, &session::Upload::progress, controls_.window, [this](int slot) {
        controls_.progress->setValue(std::min(slot, MainControls::kProgressMax));
        if (cpd_.Connected())
            status_.show([slot] { return session::sendingSlotText(slot); });
    });
    // The notice counts on each second while an upload waits.
    QObject::connect(&upload_, &session::Upload::stalled, controls_.window, [this](const engine::Stall &stall) {
        status_.show([stall] { return session::stallText(stall, session::StallAdvice::OrSendAgain); });
    });
    QObject::connect(&upload_, &session::Upload::ended, controls_.window,
                     [this](session::Upload::Result result) { ended(result); });
    // The log's heading names the port as the line shows it.
    upload_.setPortName(
        [this] { return QStringLiteral("COM%1 (%2)").arg(portInUse_.entry()).arg(portInUse_.device()); });
}

void UploadView::sendPressed()
{
    controls_.blink->stop();
    controls_.completion->hide();
    sent_.sendPressed();
}

void UploadView::refuse(const FieldError &failure)
{
    sendPressed();
    status_.show(
        [this, located = failure.locatedWords()] { return session::refusedText(cpd_.StateText(), located.said()); });
    showErrorBox(controls_.window, QString::fromUtf8(failure.what()));
    failure.focus();
}

void UploadView::refuse(const engine::ValueOutOfRange &found)
{
    status_.show([this, found] { return session::refusedText(cpd_.StateText(), session::problemText(found)); });
    showErrorBox(controls_.window, session::problemText(found));
}

void UploadView::blink()
{
    controls_.completion->setVisible(!controls_.completion->isVisible());
}

void UploadView::noteChange()
{
    // Without an open port no upload runs, whatever state the last Send left.
    const bool uploading = upload_.isRunning() && cpd_.Connected();
    if (sent_.watching(uploading) && sent_.noteShown(uploading, showsSent()))
        status_.showAgain();
}

bool UploadView::showsSent() const
{
    const std::optional<engine::Configuration> shown = view_.shownConfiguration();
    return shown && session::SentState::sameAsSent(*shown, upload_.sentConfiguration());
}

void UploadView::ended(session::Upload::Result result)
{
    switch (result) {
    case session::Upload::Result::Complete:
        controls_.blink->start();
        sent_.uploadCompleted(showsSent());
        status_.show([] { return session::downloadCompleteText(); });
        break;
    case session::Upload::Result::PortLost:
        // Said by the port's state, which the line shows next.
        controls_.progress->setValue(0);
        sent_.uploadEndedWithItsLine();
        break;
    case session::Upload::Result::PortNotOpened:
        controls_.progress->setValue(0);
        status_.show([this] { return session::notOpenText(cpd_.StateText(), portInUse_.presentPortsHint()); });
        break;
    case session::Upload::Result::NoAnswer:     // the window waits as long as it takes
    case session::Upload::Result::Interrupted:  // and has nothing that interrupts
        break;
    }
}

}  // namespace ui
