#pragma once
#include <string>
#include <vector>

namespace app {

// Parses the command line and runs the chosen command; returns the exit code
// (0 success, 1 failure, 2 bad usage).
int Run(const std::vector<std::string>& args);
// The program's name as it was started (argv[0]), for messages that show
// the command to run again.
void SetProgramName(std::string name);
// The program's name and the arguments of the current Run, joined by spaces.
const std::string& CommandLineAsRun();
const std::string& ProgramName();

}  // namespace app
