#pragma once
// Output files named on the command line are checked before anything runs,
// so a long session's recording or a simulation's replays are never lost at
// the end for a folder that is not there.

#include <string>

namespace app {

// Why a file cannot be written at `path` (its folder is missing or cannot be
// written, or the path is a folder), as "OPTION PATH: why", or empty when it
// can be (or path is empty).
std::string OutputProblem(const std::string& option, const std::string& path);

}  // namespace app
