// The command under bad input: file arguments that are folders, pipes,
// devices or missing; general options before and after the command; a
// broken board set; output paths that cannot be written; stop signals in
// the middle of long runs; and the installed game started from elsewhere.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Outcome = testing_support::CommandOutcome;

const std::string kPegfall = testing_support::PegfallBinary();

// Runs pegfall with `args` under a time limit (a hang fails instead of
// stalling the suite), its settings in `data`, standard error included.
Outcome RunPegfall(const fs::path& data, const std::string& args, int seconds = 60) {
    // The arguments go to the shell as they are, so callers put paths through Quote. With KILL,
    // timeout reports a run that took too long as status 137, which none of the tests accept.
    // Messages on standard error reach the same output that Has searches.
    return testing_support::RunCommand("env PEGFALL_DATA_DIR='" + data.string() + "' timeout -s KILL " +
                                       std::to_string(seconds) + " '" + kPegfall + "' " + args + " 2>&1");
}

bool Has(const Outcome& o, const std::string& text) { return o.output.find(text) != std::string::npos; }

// Gives each test a new temporary folder holding a subfolder and a named pipe. The data folder is
// only a path here; SetUp does not create it.
class CommandInput : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(folder());
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its pipe.
        ASSERT_EQ(::mkfifo(fifo().c_str(), 0600), 0);
    }
    fs::path folder() const { return temp.path / "a folder"; }
    fs::path fifo() const { return temp.path / "a-fifo"; }
    fs::path data() const { return temp.path / "data"; }
    // Makes a path one word for the shell, as "a folder" with its space needs. The path must hold
    // no single quote of its own, which would end the quoting early.
    static std::string Quote(const fs::path& path) {
        std::string quoted(1, '\'');
        quoted += path.string();
        quoted += '\'';
        return quoted;
    }

    testing_support::TempFolder temp;
};

// Tries each of the four paths with each of the three commands, 12 runs in all. Opening a pipe
// nobody writes to blocks, and /dev/zero never ends, so a command that simply read its argument
// would run into the 20 second limit. Shells report death by signal n as 128 + n, so a status from
// 1 to 127 means the program itself gave the error.
TEST_F(CommandInput, FileArgumentsThatAreNoFileGetAClearErrorAndAStatusBelow128) {
    struct Kind {
        fs::path path;
        const char* says;
    };
    const std::vector<Kind> kinds = {
        {folder(), "is a folder, not a file"},
        {fifo(), "is a pipe, not a file"},
        {"/dev/zero", "is a device, not a file"},
        {temp.path / "missing", "does not exist"},
    };
    const std::vector<std::string> commands = {"verify ", "replay ", "play --headless --input-script "};
    for (const Kind& kind : kinds) {
        for (const std::string& command : commands) {
            const std::string args = command + Quote(kind.path);
            const Outcome o = RunPegfall(data(), args, 20);
            EXPECT_GE(o.code, 1) << args << "\n" << o.output;
            EXPECT_LE(o.code, 127) << args << "\n" << o.output;
            EXPECT_TRUE(Has(o, kind.says)) << args << "\n" << o.output;
        }
    }
}

// The steps build on each other: the two simulations fill the folders, the export needs the match
// kept in the first one, and verify needs the exported file.
TEST_F(CommandInput, GeneralOptionsGoBeforeOrAfterTheCommand) {
    const fs::path before = temp.path / "before";
    const fs::path after = temp.path / "after";
    const Outcome first = RunPegfall(data(), "--data-dir " + Quote(before) + " --culture de-DE simulate --seed 5");
    EXPECT_EQ(first.code, 0) << first.output;
    const Outcome second = RunPegfall(data(), "simulate --seed 5 --culture de-DE --data-dir " + Quote(after));
    EXPECT_EQ(second.code, 0) << second.output;
    // The same match either way, its records kept where asked.
    EXPECT_EQ(first.output, second.output);
    for (const fs::path& kept : {before, after}) EXPECT_TRUE(fs::exists(kept / "matches.sqlite")) << kept;
    // Without --data-dir a simulation keeps nothing in the player's folder.
    ASSERT_EQ(RunPegfall(data(), "simulate --seed 6").code, 0);
    EXPECT_FALSE(fs::exists(data() / "matches.sqlite"));

    // The kept match exports, with the folder given either side.
    const fs::path replay = temp.path / "exported.input";
    const Outcome exported = RunPegfall(data(), "--data-dir " + Quote(before) + " export-replay --out " + Quote(replay));
    EXPECT_EQ(exported.code, 0) << exported.output;
    const Outcome verified = RunPegfall(data(), "verify " + Quote(replay) + " --culture fr-FR");
    EXPECT_EQ(verified.code, 0) << verified.output;
    EXPECT_FALSE(Has(verified, "not yet carried out")) << verified.output;

    // The same replay verified a moment ago, so the culture is the only thing left to refuse; it
    // counts as a usage error, status 2.
    const Outcome unknown = RunPegfall(data(), "--culture xx-Nowhere1 verify " + Quote(replay));
    EXPECT_EQ(unknown.code, 2) << unknown.output;
    EXPECT_TRUE(Has(unknown, "unknown culture 'xx-Nowhere1'")) << unknown.output;
}

TEST_F(CommandInput, ABrokenBoardSetIsAnErrorNamingTheFile) {
    const fs::path boards = temp.path / "boards";
    fs::create_directory(boards);
    // This file is valid and its name sorts first, yet the error must name the second file: one
    // good board does not make the set usable.
    std::ofstream(boards / "01-good.json") << R"({"format": 1, "name": "Good", "pegs": [{"position": [0, 0]}]})";
    // A stray comma, as an editor leaves it.
    std::ofstream(boards / "02-stray-comma.json") << R"({"format": 1, "name": "Comma", "pegs": [{"position": [0, 0]}],})";
    // Ends in a space so that it can stand before a command as well as after one.
    const std::string board = "--board-dir " + Quote(boards) + " ";
    // The replay given to verify does not exist, but the message expected below is the one about
    // the boards, so they have to be checked before the replay is opened.
    const std::vector<std::string> commands = {
        board + "simulate --seed 1",
        "simulate --seed 1 " + board,
        board + "verify " + Quote(temp.path / "whatever.input"),
        board + "play --headless --quit-after 0.1",
    };
    for (const std::string& args : commands) {
        const Outcome o = RunPegfall(data(), args);
        EXPECT_EQ(o.code, 1) << args << "\n" << o.output;
        EXPECT_TRUE(Has(o, "the game's boards cannot be used: Board file 02-stray-comma.json, at line 1")) << args
                                                                                                          << "\n"
                                                                                                          << o.output;
    }
    // The same through the environment; a good set plays, and a board index
    // past its end is a usage error.
    const Outcome environment = testing_support::RunCommand(
        "env PEGFALL_BOARD_DIR=" + Quote(boards) + " PEGFALL_DATA_DIR=" + Quote(data()) + " '" + kPegfall +
        "' play --headless --quit-after 0.1 2>&1");
    // No --board-dir was given here, so the broken set can only have come from PEGFALL_BOARD_DIR.
    EXPECT_EQ(environment.code, 1) << environment.output;
    // With the broken file gone one board is left, so index 0 plays and index 1 is the first one
    // past the end.
    fs::remove(boards / "02-stray-comma.json");
    EXPECT_EQ(RunPegfall(data(), board + "play --headless --quit-after 0.1 --scene Game --layout 0").code, 0);
    const Outcome past = RunPegfall(data(), board + "play --headless --quit-after 0.1 --scene Game --layout 1");
    EXPECT_EQ(past.code, 2) << past.output;
    EXPECT_TRUE(Has(past, "--layout 1: there are 1 boards (0 to 0)")) << past.output;
    // Runs on the game's own boards. Only the status is checked, so the test does not depend on
    // the wording or on how many boards there are, as long as there are fewer than 1000.
    const Outcome far = RunPegfall(data(), "play --headless --quit-after 0.1 --scene Game --layout 999");
    EXPECT_EQ(far.code, 2) << far.output;
}

TEST_F(CommandInput, TheWindowShowsWhyTheBoardsCannotBeUsedInsteadOfTheMenu) {
    // The shell's "command -v" fails for a program it cannot find, and the test is then skipped,
    // not failed.
    if (testing_support::RunCommand("command -v xvfb-run").code != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path boards = temp.path / "boards";
    fs::create_directory(boards);
    // This file is well-formed JSON with an unusable value, so the error gives a place in the data
    // instead of a line: /pegs/0/position/1 is the second coordinate of the first peg, the 1e9.
    std::ofstream(boards / "01-broken.json") << R"({"format": 1, "name": "Broken", "pegs": [{"position": [0, 1e9]}]})";
    const Outcome o = RunPegfall(data(), "--board-dir " + Quote(boards) + " play --quit-after 0.5 --stats", 60);
    const std::string shown = o.output;
    EXPECT_EQ(o.code, 1) << shown;
    // Under Xvfb when there is no display of the test's own.
    if (Has(o, "needs a display")) {
        // The -a option lets xvfb-run pick a free display number, so runs side by side do not
        // collide. The time limit stands inside it and covers the game alone.
        const Outcome x = testing_support::RunCommand("env PEGFALL_DATA_DIR=" + Quote(data()) +
                                                      " xvfb-run -a timeout -s KILL 60 '" + kPegfall +
                                                      "' --board-dir " + Quote(boards) + " play --quit-after 0.5 2>&1");
        EXPECT_EQ(x.code, 1) << x.output;
        EXPECT_TRUE(Has(x, "Board file 01-broken.json, at /pegs/0/position/1")) << x.output;
        EXPECT_FALSE(Has(x, "couldn't be loaded")) << x.output;
        // This line shows that the window did open and run until --quit-after; the status is 1 all
        // the same.
        EXPECT_TRUE(Has(x, "Played ")) << x.output;
    }
}

TEST_F(CommandInput, OutputPathsAreCheckedBeforePlaying) {
    const fs::path missing = temp.path / "no" / "such";
    const Outcome record = RunPegfall(data(), "play --quit-after 0.1 --record-input " + Quote(missing / "r.input"));
    EXPECT_EQ(record.code, 1) << record.output;
    EXPECT_TRUE(Has(record, "--record-input " + (missing / "r.input").string() + ": the folder " + missing.string() +
                                " does not exist"))
        << record.output;
    // The play summary must be missing: the path was refused at the start, not when the recording
    // came to be written.
    EXPECT_FALSE(Has(record, "Played ")) << record.output;
    const Outcome toFolder = RunPegfall(data(), "play --headless --quit-after 0.1 --screenshot " + Quote(folder()));
    EXPECT_EQ(toFolder.code, 1) << toFolder.output;
    EXPECT_TRUE(Has(toFolder, "it is a folder; give a file name")) << toFolder.output;
    // The other commands' outputs alike: refused before any match is played
    // or board drawn.
    const std::string board = Quote(fs::path(PEGFALL_SOURCE_DIR) / "assets" / "boards" / "01-open-field.json");
    // Covers both kinds of bad path, a folder that is missing and a folder given as the file. No
    // earlier run in this test got as far as keeping a match, so export-replay has to check its
    // path before it looks for one to export.
    for (const std::string& args : {"simulate --seed 1 --replay-out " + Quote(missing / "r.input"),
                                    "simulate --seed 1 --replay-out " + Quote(folder()),
                                    "render-board " + board + " --out " + Quote(folder()),
                                    "export-replay --out " + Quote(missing / "r.input")}) {
        const Outcome o = RunPegfall(data(), args);
        EXPECT_EQ(o.code, 1) << args << "\n" << o.output;
        EXPECT_TRUE(Has(o, "does not exist") || Has(o, "it is a folder")) << args << "\n" << o.output;
        EXPECT_FALSE(Has(o, "\"seed\"")) << args << "\n" << o.output;
    }

    // The script's screenshot folder is made when missing.
    const fs::path script = temp.path / "shot.input";
    // Three frames of 0.016 s, then a screenshot whose bare name is taken relative to
    // --screenshot-dir.
    std::ofstream(script) << "pegfall-input 1\nframes 3 0.016\nscreenshot first.png\n";
    // Two levels are missing, "new" and "shots" inside it, so making only the last one would not
    // be enough.
    const fs::path shots = temp.path / "new" / "shots";
    const Outcome shot = RunPegfall(data(), "play --headless --input-script " + Quote(script) + " --screenshot-dir " + Quote(shots));
    EXPECT_EQ(shot.code, 0) << shot.output;
    EXPECT_TRUE(fs::is_regular_file(shots / "first.png")) << shot.output;
}

// Sizes that multiply are refused before anything is drawn or played.
TEST_F(CommandInput, SizesThatMultiplyAreCapped) {
    // Collects every board the game ships as quoted arguments, each with a space before it, to
    // follow render-board directly.
    std::string boards;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(PEGFALL_SOURCE_DIR) / "assets" / "boards"))
        boards += " " + Quote(entry.path());
    // 8192 x 8192 is 67108864 pixels, already twice the 33554432 allowed, before the number of
    // boards comes into it.
    const Outcome sheet = RunPegfall(data(), "render-board" + boards + " --size 8192x8192 --columns 9 --out " +
                                                 Quote(temp.path / "sheet.png"), 30);
    EXPECT_EQ(sheet.code, 1) << sheet.output;
    EXPECT_TRUE(Has(sheet, "more than the 33554432 allowed")) << sheet.output;
    EXPECT_FALSE(fs::exists(temp.path / "sheet.png"));

    // A replay whose recorded screen is far larger than any display.
    const fs::path replay = temp.path / "match.input";
    // A real replay serves as the base, so the edited screen line is the only thing wrong with the
    // files verified below.
    ASSERT_EQ(RunPegfall(data(), "simulate --seed 3 --replay-out " + Quote(replay)).code, 0);
    std::string text = testing_support::ReadWholeFile(replay);
    const size_t at = text.find("meta screen 540x960");
    // Must stop the test: replace would throw on a position that was not found. It also fails when
    // simulate records another screen size than 540x960.
    ASSERT_NE(at, std::string::npos) << text.substr(0, 400);
    // Each size breaks the rule in its own way. 16384x16384 is over both limits; 8192x8192 has
    // allowed sides but 67108864 pixels; 100000x20 has only 2000000 pixels but a side that is too
    // long.
    for (const char* screen : {"16384x16384", "8192x8192", "100000x20"}) {
        // Each round edits a new copy of the original text, so the position found above stays
        // right.
        std::string edited = text;
        edited.replace(at, std::string("meta screen 540x960").size(), std::string("meta screen ") + screen);
        // The unnamed stream closes at the end of this statement, so the whole file is on disk
        // before verify reads it.
        std::ofstream(replay, std::ios::trunc) << edited;
        const Outcome verify = RunPegfall(data(), "verify " + Quote(replay), 30);
        EXPECT_EQ(verify.code, 1) << screen << "\n" << verify.output;
        EXPECT_TRUE(Has(verify, "16 to 8192 pixels a side, at most 16588800 pixels")) << screen << "\n" << verify.output;
    }
}

TEST_F(CommandInput, WithoutADisplayTheMessageRepeatsTheCommandAsItWasRun) {
    // The display variables are removed so that the test gives the same result on a desktop. This
    // play has no --quit-after, and no time limit stands around it: it ends because there is no
    // display to open.
    const Outcome o = testing_support::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER PEGFALL_DATA_DIR=" +
                                                  Quote(data()) + " '" + kPegfall +
                                                  "' play --scene Game --culture de-DE 2>&1");
    EXPECT_EQ(o.code, 1) << o.output;
    EXPECT_TRUE(Has(o, "'" + kPegfall + " play --scene Game --culture de-DE' needs a display")) << o.output;
    EXPECT_TRUE(Has(o, kPegfall + " play --headless --quit-after 5")) << o.output;
}

// A stop signal during a long run ends it within moments, saving what is due.
TEST_F(CommandInput, StopSignalsEndLongRunsPromptlyAndCleanly) {
    // The signal is held twice: its name for the shell's kill, its number for the expected status
    // and message.
    struct Case {
        const char* signal;
        int number;
        std::string args;
    };
    const std::vector<Case> cases = {
        {"TERM", 15, "play --headless --quit-after 100000000"},
        {"INT", 2, "play --headless --quit-after 100000000"},
        {"TERM", 15, "simulate --seed 1 --matches 100000"},
        {"TERM", 15, "simulate --seed 1 --matches 100000 --bot aim"},
    };
    for (const Case& c : cases) {
        // The loop variable has to be a reference into the vector, since its address gives the
        // index: signal-0 to signal-3. With a folder per case, the settings file checked below can
        // only come from this run.
        const fs::path data = temp.path / ("signal-" + std::to_string(&c - cases.data()));
        // Started in the background, signalled after a second, waited for
        // at most 10 seconds (then killed, and the test fails).
        const fs::path errors = temp.path / "errors.txt";
        // The game's own output goes elsewhere, so what the line prints is the status from wait,
        // after "hung" if it had to be killed. Sending signal 0 only asks whether the process
        // still exists, 100 times at 0.1 s. A shell without job control starts background commands
        // with INT ignored, so the INT case also needs the game to install its handler regardless.
        const std::string line = "env PEGFALL_DATA_DIR='" + data.string() + "' '" + kPegfall + "' " + c.args +
                                 " >/dev/null 2>'" + errors.string() + "' & pid=$!; sleep 1; kill -" + c.signal +
                                 " $pid; for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; "
                                 "if kill -0 $pid 2>/dev/null; then kill -KILL $pid; echo hung; fi; wait $pid; echo $?";
        const Outcome o = testing_support::RunCommand(line);
        SCOPED_TRACE(c.args);
        EXPECT_FALSE(Has(o, "hung")) << o.output;
        // The whole output is compared: 143 for TERM and 130 for INT. Death by the signal's
        // default action would give the same number, which is why the message is checked as well.
        EXPECT_EQ(o.output, std::to_string(128 + c.number) + "\n");
        // The program's own handler ended it, not the signal's default.
        const std::string said = testing_support::ReadWholeFile(errors);
        // The first letter is left out so that "Stopped" and "stopped" both match.
        EXPECT_TRUE(said.find("topped by signal " + std::to_string(c.number)) != std::string::npos) << said;
        // True when the arguments start with "play"; the simulate cases are not asked for a
        // settings file.
        if (c.args.rfind("play", 0) == 0) {
            EXPECT_TRUE(fs::is_regular_file(data / "settings.json"));
        }
    }
}

// Installs the game into a temporary prefix and plays it from an unrelated folder.
TEST(InstalledGame, RunsFromAnotherFolderWithItsOwnBoards) {
    testing_support::TempFolder temp;
    const fs::path prefix = temp.path / "prefix";
    // Installing does not build: the build folder must already hold the finished program.
    const Outcome install = testing_support::RunCommand("cmake --install '" + std::string(PEGFALL_BINARY_DIR) +
                                                        "' --prefix '" + prefix.string() + "' 2>&1");
    ASSERT_EQ(install.code, 0) << install.output;
    const fs::path program = prefix / "bin" / "pegfall";
    ASSERT_TRUE(fs::is_regular_file(program));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "pegfall" / "boards" / "01-open-field.json"));
    const fs::path elsewhere = temp.path / "elsewhere";
    fs::create_directory(elsewhere);
    // With the working folder elsewhere and PEGFALL_BOARD_DIR removed, neither can lead to the
    // boards. Layout 2 needs at least three of them.
    const Outcome o = testing_support::RunCommand(
        "cd '" + elsewhere.string() + "' && env -u PEGFALL_BOARD_DIR PEGFALL_DATA_DIR='" + (temp.path / "data").string() +
        "' '" + program.string() + "' play --headless --quit-after 0.2 --scene Game --layout 2 2>&1");
    EXPECT_EQ(o.code, 0) << o.output;
    EXPECT_TRUE(Has(o, "read from " + (prefix / "share" / "pegfall" / "boards").string())) << o.output;
    // 12 frames in 0.20 s is a step of 1/60 s; the count is exact, so a change to the headless
    // frame rate shows up here.
    EXPECT_TRUE(Has(o, "Played 12 frames in 0.20 s")) << o.output;
}

}  // namespace
