#pragma once

// velmora-cli's transponder lists as CSV (lists/): show --csv writes one,
// import takes one into a configuration file, each refused row named in the
// language in effect.

#include "cli/options.h"

namespace cli {

int runShowCsv(const Options &options);
int runImport(const Options &options);

}  // namespace cli
