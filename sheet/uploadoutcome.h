#pragma once

// The sheet's account of an upload from how the run ended (session::Upload),
// for the console program's send --sheet and the window's File > Export
// sheet as PDF alike.

#include "session/upload.h"
#include "sheet/sheet.h"

namespace sheet {

UploadOutcome::Ending endingOf(session::Upload::Result result);

UploadOutcome outcomeOf(session::Upload::Result result, const engine::UploadSummary &summary, const QString &port,
                        const QString &device, const QDateTime &started);

}  // namespace sheet
