/*
 * Turns a command line into one run of one command and its exit code. Run looks for help and
 * version first, then TakeGeneralOptions lifts the shared options out of the arguments, and what
 * remains names a command or, failing that, belongs to play. The culture and the board folder are
 * set before any command starts. Commands that play recorded or simulated matches pass a board
 * check first; play has its own options read here, into a PlayOptions.
 */
#include "app/Cli.h"

#include <cstdio>
#include <optional>

#include "game/tournament/SubmissionFaults.h"

#include "engine/audio/SynthClips.h"
#include "engine/core/Log.h"
#include "engine/text/Culture.h"
#include "game/GameScripts/BoardSet.h"

#include "app/OnlineBotCommand.h"
#include "app/Pictures.h"
#include "app/Play.h"
#include "app/RenderBoard.h"
#include "app/ReplayCommands.h"

namespace app {

namespace {
constexpr const char* kUsage =
    "usage: pegfall [command] [options]\n"
    "\n"
    "commands:\n"
    "  play                 open the game in a window (the default)\n"
    "  render-board FILE... draw boards headless as the game shows them\n"
    "  verify, replay, export-replay, simulate: see the replay commands below\n"
    "  film, contact-sheet, animate: see the picture commands below\n"
    "\n"
    "options:\n"
    "  --data-dir DIR       keep settings and match records in DIR\n"
    "                       (default: $PEGFALL_DATA_DIR, else the user's data folder)\n"
    "  --culture NAME       format numbers and dates for NAME (e.g. en-US, de-DE)\n"
    "  --board-dir DIR      read the boards from DIR (default: $PEGFALL_BOARD_DIR, else\n"
    "                       the boards installed with the game)\n"
    "                       (these three go before or after the command; simulate keeps\n"
    "                       its records in a scratch folder unless --data-dir is given)\n"
    "  --fail-submissions K make the local platform fail the first K score submissions\n"
    "  --fail-chance P      then fail each submission with chance P (0 to 1)\n"
    "  --fail-seed S        seed of those chance draws (default 1)\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n";

// Shows only the general and play options after the problem; the other commands' texts come with
// --help. The 2 is the exit code for a command line that cannot be used.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "pegfall: %s\n\n%s%s", problem.c_str(), kUsage, kPlayOptionsUsage);
    return 2;
}

int BoardsUnusable() {
    const pegfall::BoardSet& boards = pegfall::GameBoards();
    std::fprintf(stderr, "pegfall: the game's boards cannot be used: %s\n", boards.Problem().c_str());
    // Problem() has been printed above as the first one, so the list goes on from index 1.
    for (size_t k = 1; k < boards.problems.size(); ++k) std::fprintf(stderr, "  also: %s\n", boards.problems[k].c_str());
    return 1;
}

// The options every command takes, before or after its name.
struct GeneralOptions {
    // Empty means not given. The two cannot be mixed up, as an empty value is refused when the
    // options are read.
    std::string dataDir;
    std::string culture;
    std::string boardDir;
};

// Takes the general options out of args, wherever they stand (before or
// after the command); a problem when one lacks its value.
std::optional<std::string> TakeGeneralOptions(std::vector<std::string>& args, GeneralOptions& general) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A general option selects the field to fill; null marks an argument that belongs to the
        // command and is kept in its order. A repeated option overwrites the earlier value.
        std::string* target = a == "--data-dir"    ? &general.dataDir
                              : a == "--culture"   ? &general.culture
                              : a == "--board-dir" ? &general.boardDir
                                                   : nullptr;
        if (!target) {
            rest.push_back(a);
            continue;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) return "option " + a + " needs a value";
        *target = args[++i];
    }
    args = std::move(rest);
    // Checked once the whole line is read. Run relies on this when it dereferences a second Find
    // without a test.
    if (!general.culture.empty() && !eng::Culture::Find(general.culture))
        return "unknown culture '" + general.culture + "' (give a language tag such as en-US or de-DE)";
    return std::nullopt;
}

}  // namespace

namespace {
std::string gProgramName = "pegfall";
std::string gCommandLine = "pegfall";
}  // namespace

void SetProgramName(std::string name) {
    // An empty name keeps the default, so messages still name a program.
    if (!name.empty()) gProgramName = std::move(name);
}

const std::string& CommandLineAsRun() { return gCommandLine; }

const std::string& ProgramName() { return gProgramName; }

int Run(const std::vector<std::string>& given, const PlayRunner& playRunner) {
    // Rebuilt on every call and before any option is taken out, so it holds the line as given,
    // general options included.
    gCommandLine = gProgramName;
    for (const std::string& a : given) gCommandLine += " " + a;
    // Looked for across the whole line before anything is checked: pegfall bogus --help prints the
    // help and returns 0 instead of refusing the command.
    for (const std::string& a : given) {
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(kPlayOptionsUsage, stdout);
            std::fputs(kRenderBoardUsage, stdout);
            std::fputs(kReplayCommandsUsage, stdout);
            std::fputs(kPicturesUsage, stdout);
            std::fputs(kOnlineBotUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("pegfall %s\n", PEGFALL_VERSION);
            return 0;
        }
    }
    std::vector<std::string> args = given;
    GeneralOptions general;
    if (std::optional<std::string> problem = TakeGeneralOptions(args, general)) return Usage(*problem);
    if (!general.culture.empty()) eng::Culture::SetCurrent(*eng::Culture::Find(general.culture));
    if (!general.boardDir.empty()) pegfall::SetBoardFolder(general.boardDir);
    size_t i = 0;
    std::string command = "play";
    // A first argument starting with -- is an option of play, so reading starts at 0; otherwise it
    // is the command's name and reading starts at 1. With --fail-seed 7 the command stays play and
    // i stays 0.
    if (!args.empty() && args[0].rfind("--", 0) != 0) {
        command = args[0];
        i = 1;
    }
    // args cannot be empty here, since the command came from args[0]. This one and export-replay
    // leave before the board check below.
    if (command == "render-board") return RunRenderBoard({args.begin() + 1, args.end()});
    const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    if (command == "export-replay") return RunExportReplay(rest, general.dataDir);
    const bool playsMatches = command == "verify" || command == "replay" || command == "simulate" ||
                              command == "online-bot" || command == "film";
    // A match needs every board: a broken set is refused before anything
    // plays. These commands print their own results, so the reading's log
    // lines stay off the terminal; a problem is printed below.
    if (playsMatches) {
        eng::Log::SetStderrEnabled(false);
        const bool usable = pegfall::GameBoards().Usable();
        // Switched back on before the answer is acted on, so both ways out of this block leave the
        // log running.
        eng::Log::SetStderrEnabled(true);
        if (!usable) return BoardsUnusable();
    }
    // Matches that are only played to know how they go are never heard: their
    // sounds are the silent set (the same clips and lengths, no sample made),
    // so the process does not spend its start synthesizing.
    if (command == "verify" || command == "simulate") eng::SynthClips::ShareSilence();
    if (command == "verify") return RunVerify(rest);
    if (command == "replay") return RunReplayWindow(rest);
    if (command == "simulate") return RunSimulate(rest, general.dataDir);
    if (command == "online-bot") return RunOnlineBotCommand(rest, general.dataDir);
    if (command == "film") return RunFilm(rest);
    if (command == "contact-sheet") return RunContactSheet(rest);
    if (command == "animate") return RunAnimate(rest);
    if (command != "play") return Usage("unknown command '" + command + "'");
    PlayOptions play;
    play.dataDir = general.dataDir;
    play.culture = general.culture;
    // Handed to the local platform, to try the game's retry path by hand.
    pegfall::SubmissionFaults& faults = play.faults;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (pegfall::SubmissionFaults::IsOption(a)) {
            if (i + 1 >= args.size()) return Usage("option " + a + " needs a value");
            if (std::optional<std::string> problem = faults.Apply(a, args[++i])) return Usage(*problem);
            continue;
        }
        std::string problem;
        // True means the option was one of play's, and a problem left in the string is then
        // reported; false lets it fall through to the unknown-option message.
        if (ParsePlayOption(args, i, play, problem)) {
            if (!problem.empty()) return Usage(problem);
            continue;
        }
        return Usage("unknown option '" + a + "'");
    }
    // Runs after the loop so that it sees the options together, in whatever order they were given.
    if (const std::string problem = CheckPlayOptions(play); !problem.empty()) return Usage(problem);
    return playRunner ? playRunner(play) : RunPlay(play);
}

}  // namespace app
