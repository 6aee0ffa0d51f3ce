/*
 * Turns the port's state, the outcome of a Send and the load's findings into the status line's
 * single report. Every report ends in show(), which reads the unsent edits and the next start's
 * port at that moment. Until windowDrawn() sets drawn_, the port's state comes straight from the
 * driver.
 */
#include "ui/statusreporter.h"

#include "ports/portinuse.h"
#include "serial/commportdriver.h"
#include "ui/statusline.h"

#include <QComboBox>

namespace ui {

StatusReporter::StatusReporter(StatusLine *line, QComboBox *portList, ports::PortInUse &portInUse, TCommPortDriver &cpd,
                               const session::SentState &sent)
    : line_(line), portList_(portList), portInUse_(portInUse), cpd_(cpd), sent_(sent)
{
}

void StatusReporter::show(const Words &what)
{
    // The list counts from 0 and entries from 1, so its first row gives entry 1 and no selection
    // (-1) gives 0.
    line_->report(what, sent_.unsent(), portInUse_.nextStart(portList_->currentIndex() + 1));
}

void StatusReporter::showAgain()
{
    show(line_->words());
}

void StatusReporter::showPortState()
{
    if (drawn_)
        showPortReport([this] { return portInUse_.stateText(); });
    else
        showPortReport([this] { return cpd_.StateText(); });
}

void StatusReporter::showPortReport(const Words &what)
{
    line_->setPortInUse(portInUse_.entry(), portInUse_.device());
    show(what);
}

void StatusReporter::showStartNote()
{
    if (!startNote_.isEmpty())
        show(tr("%1; %2").arg(line_->what(), startNote_));
}

void StatusReporter::portOpenedAtStart()
{
    showPortState();
    showStartNote();
}

void StatusReporter::windowDrawn()
{
    drawn_ = true;
    const QString started = startNote_.isEmpty() ? cpd_.StateText() : tr("%1; %2").arg(cpd_.StateText(), startNote_);
    // Equal text means nothing else was reported since the start; startNote_ must last until
    // portOpenedAtStart() has repeated it.
    if (line_->what() == started)
        portOpenedAtStart();
    startNote_.clear();
}

}  // namespace ui
