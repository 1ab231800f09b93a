// `pegfall render-board` as a player of the command line meets it: the
// picture is written, a broken board names its place, bad usage says why.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/RunCommand.h"
#include "support/TempFolder.h"

namespace {

using Outcome = testing_support::CommandOutcome;

// The redirect folds standard error into the captured output, so the checks below find a message
// whichever stream it was written to. The arguments are pasted in unquoted, so spaces separate
// them.
Outcome RunPegfall(const std::string& arguments) {
    return testing_support::RunCommand(testing_support::PegfallBinary() + " " + arguments + " 2>&1");
}

// The exit code tells the three outcomes apart: 0 for a picture drawn, 1 for a board that is
// refused, 2 for a command line that is wrong.
TEST(RenderBoardCommand, DrawsReportsAndRefuses) {
    testing_support::TempFolder folder;
    const std::string board = std::string(PEGFALL_SOURCE_DIR) + "/assets/boards/05-windmill.json";
    const std::string png = (folder.path / "windmill.png").string();

    const Outcome drawn = RunPegfall("render-board " + board + " --out " + png + " --size 108x192");
    EXPECT_EQ(drawn.code, 0) << drawn.output;
    EXPECT_NE(drawn.output.find("render-board: 1 board drawn to " + png), std::string::npos) << drawn.output;
    EXPECT_TRUE(std::filesystem::exists(png));
    // The game's own log lines stay out of the command's output.
    EXPECT_EQ(drawn.output.find("[info]"), std::string::npos) << drawn.output;

    const std::string broken = (folder.path / "broken.json").string();
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the command reads it. Places count from zero: the string "x" is the second coordinate
    // of the first peg, hence /pegs/0/position/1 below.
    std::ofstream(broken) << R"({"format": 1, "name": "B", "pegs": [{"position": [0, "x"]}]})";
    const Outcome refused = RunPegfall("render-board " + broken + " --out " + (folder.path / "b.png").string());
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.output.find("broken.json, at /pegs/0/position/1: expected a number, found a string"),
              std::string::npos)
        << refused.output;

    struct Usage {
        std::string arguments;
        std::string problem;
    };
    // Apart from the first case, which names no board, each row uses the board that drew without
    // error above, so the expected problem can only come from the options.
    for (const Usage& usage : {Usage{"render-board", "give the board file to draw"},
                               Usage{"render-board " + board, "give the picture's file with --out PNG"},
                               Usage{"render-board " + board + " --out", "option --out needs a value"},
                               Usage{"render-board " + board + " --out x.png --size 10", "--size needs WIDTHxHEIGHT"},
                               Usage{"render-board " + board + " --out x.png --columns 0", "--columns needs a whole number"},
                               Usage{"render-board " + board + " --out x.png --colour", "unknown option '--colour'"}}) {
        const Outcome outcome = RunPegfall(usage.arguments);
        EXPECT_EQ(outcome.code, 2) << usage.arguments;
        EXPECT_NE(outcome.output.find(usage.problem), std::string::npos) << outcome.output;
    }
}

}  // namespace
