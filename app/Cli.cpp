#include "app/Cli.h"

#include <cstdio>
#include <optional>

#include "game/tournament/SubmissionFaults.h"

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
    "  --fail-submissions K make the local platform fail the first K score submissions\n"
    "  --fail-chance P      then fail each submission with chance P (0 to 1)\n"
    "  --fail-seed S        seed of those chance draws (default 1)\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n";

int Usage(const std::string& problem) {
    std::fprintf(stderr, "pegfall: %s\n\n%s%s", problem.c_str(), kUsage, kPlayOptionsUsage);
    return 2;
}
}  // namespace

int Run(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(kPlayOptionsUsage, stdout);
            std::fputs(kRenderBoardUsage, stdout);
            std::fputs(kReplayCommandsUsage, stdout);
            std::fputs(kPicturesUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("pegfall %s\n", PEGFALL_VERSION);
            return 0;
        }
    }
    size_t i = 0;
    std::string command = "play";
    if (!args.empty() && args[0].rfind("--", 0) != 0) {
        command = args[0];
        i = 1;
    }
    if (command == "render-board") return RunRenderBoard({args.begin() + 1, args.end()});
    const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    if (command == "verify") return RunVerify(rest);
    if (command == "replay") return RunReplayWindow(rest);
    if (command == "simulate") return RunSimulate(rest);
    if (command == "film") return RunFilm(rest);
    if (command == "contact-sheet") return RunContactSheet(rest);
    if (command == "animate") return RunAnimate(rest);
    if (command == "export-replay") {
        // The records live in the data folder, given like play's.
        std::vector<std::string> own;
        std::string dataDir;
        for (size_t k = 0; k < rest.size(); ++k) {
            if (rest[k] == "--data-dir") {
                if (k + 1 >= rest.size() || rest[k + 1].empty()) return Usage("option --data-dir needs a value");
                dataDir = rest[++k];
            } else {
                own.push_back(rest[k]);
            }
        }
        return RunExportReplay(own, dataDir);
    }
    if (command != "play") return Usage("unknown command '" + command + "'");
    PlayOptions play;
    // Handed to the local platform, to try the game's retry path by hand.
    pegfall::SubmissionFaults& faults = play.faults;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (pegfall::SubmissionFaults::IsOption(a)) {
            if (i + 1 >= args.size()) return Usage("option " + a + " needs a value");
            if (std::optional<std::string> problem = faults.Apply(a, args[++i])) return Usage(*problem);
            continue;
        }
        if (a == "--data-dir" || a == "--culture") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return Usage("option " + a + " needs a value");
            (a == "--data-dir" ? play.dataDir : play.culture) = args[++i];
            continue;
        }
        std::string problem;
        if (ParsePlayOption(args, i, play, problem)) {
            if (!problem.empty()) return Usage(problem);
            continue;
        }
        return Usage("unknown option '" + a + "'");
    }
    if (const std::string problem = CheckPlayOptions(play); !problem.empty()) return Usage(problem);
    return RunPlay(play);
}

}  // namespace app
