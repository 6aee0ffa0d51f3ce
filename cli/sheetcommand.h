#pragma once

// The sheet of what was sent as a PDF (sheet/): the sheet command for a
// file, and the sheet that send writes after an upload with its outcome.

#include "cli/options.h"
#include "engine/model.h"
#include "session/upload.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <memory>

namespace cli {

// Whether the command line asks for a sheet (the sheet command, or send
// with --sheet), read from the arguments alone before any application
// object exists: drawing text takes a QGuiApplication.
bool drawsSheet(int argc, char *argv[]);

// The application for a command that draws: a QGuiApplication on the
// offscreen platform, which needs no display.
std::unique_ptr<QCoreApplication> offscreenApplication(int &argc, char *argv[]);

int runSheet(const Options &options);

// Writes the sheet of file's configuration after an upload that started at
// started on port (the entry or the device as given) and device; says on
// standard error when it cannot.
bool writeSheetAfterUpload(const QString &path, const QString &file, const engine::Configuration &config,
                           session::Upload::Result result, const engine::UploadSummary &summary,
                           const QString &port, const QString &device, const QDateTime &started);

}  // namespace cli
