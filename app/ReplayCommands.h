#pragma once
// The replay commands of `pegfall`:
//
//   verify [--jobs N] FILE...    re-simulate replays headless; exit 0 only
//                                when every final score and end-state hash
//                                match the record
//   replay FILE                  play a replay back in a window
//   export-replay [MATCH] --out FILE
//                                write a recorded match's replay (MATCH: its
//                                id in the match records, default the latest
//                                match that has one)
//   simulate --seed N ...        whole matches headless, played by a bot

#include <string>
#include <vector>

namespace app {

// Each takes the arguments after the command and the data folder given with
// --data-dir (empty: the default); returns the exit code.
int RunVerify(const std::vector<std::string>& args);
int RunReplayWindow(const std::vector<std::string>& args);
int RunExportReplay(const std::vector<std::string>& args, const std::string& dataDir);
// Simulated matches keep their records in dataDir when given, else in a
// scratch folder removed after each match.
int RunSimulate(const std::vector<std::string>& args, const std::string& dataDir);

extern const char* const kReplayCommandsUsage;

// The most threads --jobs may ask for.
constexpr int kMaxJobs = 256;

}  // namespace app
