#pragma once
#include <string>
#include <vector>

namespace app {

// Parses the command line and runs the chosen command; returns the exit code
// (0 success, 1 failure, 2 bad usage).
int Run(const std::vector<std::string>& args);

}  // namespace app
