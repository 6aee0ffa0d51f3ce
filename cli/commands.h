#pragma once

// velmora-cli's commands, each ending with its exit code (cli/exitcodes.h).

#include "cli/options.h"

#include "session/configdat.h"

namespace cli {

// What config.dat holds (its port list and choice, its language), where
// session/configlocation.h says it is, loaded as the window loads it; its
// defaults when the program cannot tell where that is.
session::ConfigDat::Loaded loadConfigDat();

int runSend(const Options &options, const session::ConfigDat::Loaded &configDat);
int runCheck(const Options &options);
int runShow(const Options &options);
int runFrames(const Options &options);
int runPorts(const Options &options);

}  // namespace cli
