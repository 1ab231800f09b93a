#pragma once
#include <functional>
#include <string>
#include <vector>

namespace app {

struct PlayOptions;

// How `play` runs once its options are read: natively RunPlay, which plays
// to the end before returning; the browser starts the run and steps it from
// its own event loop.
using PlayRunner = std::function<int(const PlayOptions&)>;

// Parses the command line and runs the chosen command; returns the exit code
// (0 success, 1 failure, 2 bad usage). `play` goes to playRunner when one is
// given, else to RunPlay.
int Run(const std::vector<std::string>& args, const PlayRunner& playRunner = {});
// The program's name as it was started (argv[0]), for messages that show
// the command to run again.
void SetProgramName(std::string name);
// The program's name and the arguments of the current Run, joined by spaces.
const std::string& CommandLineAsRun();
const std::string& ProgramName();

}  // namespace app
