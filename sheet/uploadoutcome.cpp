/*
 * Turns a finished run's result and figures into the record the sheet prints, with outcomeOf
 * passing the result through endingOf.
 */
#include "sheet/uploadoutcome.h"

namespace sheet {

UploadOutcome::Ending endingOf(session::Upload::Result result)
{
    using Ending = UploadOutcome::Ending;
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when Result gains a value.
    switch (result) {
    case session::Upload::Result::Complete: return Ending::Complete;
    case session::Upload::Result::NoAnswer: return Ending::NoAnswer;
    case session::Upload::Result::PortLost: return Ending::PortLost;
    case session::Upload::Result::PortNotOpened: return Ending::PortNotOpened;
    case session::Upload::Result::Interrupted: break;
    }
    return Ending::Interrupted;
}

UploadOutcome outcomeOf(session::Upload::Result result, const engine::UploadSummary &summary, const QString &port,
                        const QString &device, const QDateTime &started)
{
    return UploadOutcome{endingOf(result), port, device, started, summary};
}

}  // namespace sheet
