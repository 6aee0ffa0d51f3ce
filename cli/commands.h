#pragma once

// velmora-cli's commands, each ending with its exit code (cli/exitcodes.h).

#include "cli/options.h"

#include "session/configdat.h"

namespace cli {

// What config.dat beside the program holds (its port list and choice, its
// language), loaded as the window loads it; its defaults when the program
// cannot tell where it is.
session::ConfigDat::Loaded configDatBesideProgram();

int runSend(const Options &options, const session::ConfigDat::Loaded &configDat);
int runCheck(const Options &options);
int runShow(const Options &options);
int runFrames(const Options &options);
int runPorts(const Options &options);

}  // namespace cli
