#pragma once

#include "options.h"

namespace boxsim {

// Answers on the pseudo-terminal master until stopFd becomes readable.
// Returns the process exit code. logFd below 0 means no log.
int serve(const Options &options, int master, int stopFd, int logFd);

} // namespace boxsim
