// The `pegfall` command as a player or a script starts it: usage errors, no
// display, headless runs, input recordings played back, and a real window
// under Xvfb that writes a screenshot.

#include <gtest/gtest.h>

#include "support/RunCommand.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

const std::string kPegfall = testing_support::PegfallBinary();

using Outcome = testing_support::CommandOutcome;

// Runs a shell command line, capturing standard output and error together.
Outcome RunShell(const std::string& command) { return testing_support::RunCommand(command + " 2>&1"); }

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "pegfall-play-XXXXXX").string();
        // The name is filled in place, so the string's own buffer is passed. On failure path is
        // left empty.
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        // Errors are swallowed here because a destructor must not throw, and a leftover temporary
        // folder is no reason to fail a test.
        fs::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// Every run keeps its settings in a folder of the test's, never the user's.
const TempDir& DataDir() {
    // Created on the first call and shared by the tests of this process, then removed when the
    // process exits. A test that needs settings of its own passes --data-dir as well.
    static const TempDir dir;
    return dir;
}

// A command line that starts pegfall with these arguments.
std::string Pegfall(const std::string& args) {
    // The variable is set through env and not as a shell prefix, because this text is also placed
    // after xvfb-run or another env, which expect a program to start and not an assignment.
    return "env PEGFALL_DATA_DIR='" + DataDir().path.string() + "' '" + kPegfall + "' " + args;
}

std::string ReadFile(const std::string& path) { return testing_support::ReadWholeFile(path); }

TEST(PlayCommand, UsageErrorsExitWithTwoAndSayWhatIsWrong) {
    struct Case {
        const char* args;
        const char* message;
    };
    // Besides missing values, the cases cover values that parse only in part or fall out of range:
    // 540 has no height, 50x50 is a size but is refused, and 540x960x2 has text left over.
    // Headless without an end is refused because nothing would stop it.
    const Case cases[] = {
        {"play --frobnicate", "unknown option '--frobnicate'"},
        {"play --quit-after", "option --quit-after needs a value"},
        {"play --quit-after soon", "--quit-after needs a number of seconds (0 or more), not 'soon'"},
        {"play --quit-after -1", "--quit-after needs a number of seconds"},
        {"play --headless", "--headless runs as fast as it can, so it needs --quit-after or --input-script"},
        {"play --input-script a --record-input b", "cannot be used together"},
        {"play --culture xx-Nowhere1", "unknown culture 'xx-Nowhere1'"},
        {"play --data-dir", "option --data-dir needs a value"},
        {"play --window", "--window needs a size such as 540x960"},
        {"play --window 540", "--window needs a size such as 540x960"},
        {"play --window 50x50", "--window needs a size such as 540x960"},
        {"play --window 540x960x2", "--window needs a size such as 540x960"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunShell(Pegfall(c.args));
        EXPECT_EQ(o.code, 2) << c.args << "\n" << o.output;
        // The message is matched as a part of the output, so a case may give only the start of it,
        // as the one for -1 does.
        EXPECT_NE(o.output.find(c.message), std::string::npos) << c.args << "\n" << o.output;
    }
    const Outcome help = RunShell(Pegfall("--help"));
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("--screenshot FILE"), std::string::npos);
}

TEST(PlayCommand, WithoutADisplayPlaySaysSoAndFails) {
    // SDL_VIDEODRIVER is cleared along with the display variables, since a driver named there,
    // such as SDL's dummy one, could open a window without any display.
    const Outcome o = RunShell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + Pegfall("play --quit-after 1"));
    EXPECT_EQ(o.code, 1) << o.output;
    EXPECT_NE(o.output.find("pegfall: cannot open the game window: no display is available"), std::string::npos)
        << o.output;
    EXPECT_NE(o.output.find("--headless"), std::string::npos) << o.output;
}

TEST(PlayCommand, HeadlessRunsFixedFramesUntilTheTimeIsUp) {
    const Outcome o = RunShell(Pegfall("play --headless --quit-after 0.5"));
    EXPECT_EQ(o.code, 0) << o.output;
    // Headless time is counted in fixed steps of 1/60 second, not by the clock: 0.5 s gives
    // exactly 30 frames on a machine of any speed.
    EXPECT_NE(o.output.find("Played 30 frames"), std::string::npos) << o.output;
    const Outcome unknownScene = RunShell(Pegfall("play --headless --quit-after 0.5 --scene NoSuchScene"));
    EXPECT_EQ(unknownScene.code, 1);
    EXPECT_NE(unknownScene.output.find("there is no scene named 'NoSuchScene'"), std::string::npos);
    // Folders cannot be created under /proc, not even by root, so this fails the same way
    // whichever user runs the tests.
    const Outcome badFolder = RunShell(Pegfall("play --headless --quit-after 0.1 --data-dir /proc/no/such/folder"));
    EXPECT_EQ(badFolder.code, 1);
    EXPECT_NE(badFolder.output.find("cannot use the data folder /proc/no/such/folder"), std::string::npos);
}

TEST(PlayCommand, ARecordingPlaysBackFrameForFrame) {
    TempDir dir;
    const std::string recording = dir / "run.input";
    const Outcome recorded = RunShell(Pegfall("play --headless --quit-after 0.25 --record-input '" + recording + "'"));
    ASSERT_EQ(recorded.code, 0) << recorded.output;
    // A quarter of a second is 15 frames of 1/60 s, and equal frames in a row are folded into one
    // line. Comparing the whole file also shows that no input event was recorded. The frame time
    // is 1/60 as a float, to eight significant digits.
    EXPECT_EQ(ReadFile(recording), "pegfall-input 1\nframes 15 0.016666668\n");

    // A hand-written script with its own frame times plays to its end.
    const std::string script = dir / "drag.input";
    // The frames are 1 + 3 + 1 = 5 and their times 0.5 + 3 x 0.25 + 0.5 = 1.75 s. No --quit-after
    // is given, so the end of the script has to end the run.
    std::ofstream(script) << "pegfall-input 1\nframe 0.5\ntouch down 0 10 10\nframes 3 0.25\nframe 0.5\n"
                             "touch up 0 10 10\n";
    const Outcome played = RunShell(Pegfall("play --headless --input-script '" + script + "'"));
    EXPECT_EQ(played.code, 0) << played.output;
    EXPECT_NE(played.output.find("Played 5 frames in 1.75 s"), std::string::npos) << played.output;
}

TEST(PlayCommand, AnUnreadableInputScriptIsRefusedWithItsLine) {
    TempDir dir;
    const std::string script = dir / "bad.input";
    std::ofstream(script) << "pegfall-input 1\nframe 0.016\ntouch up 0 1 1\n";
    const Outcome o = RunShell(Pegfall("play --headless --input-script '" + script + "'"));
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.output.find("line 3: finger 0 is not down"), std::string::npos) << o.output;
    const Outcome missing = RunShell(Pegfall("play --headless --input-script '" + (dir / "absent") + "'"));
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("cannot open input script"), std::string::npos) << missing.output;
}

// The width and height in a PNG's header, or 0 x 0 when the bytes are no PNG.
std::pair<unsigned, unsigned> PngSize(const std::string& png) {
    // The size ends at byte 24: 8 of signature, 8 for the first chunk's length and type, then 4
    // each for width and height. The check on the length keeps both reads below in range.
    if (png.size() < 24 || png.substr(0, 8) != std::string("\x89PNG\r\n\x1a\n", 8)) return {0, 0};
    // Highest byte first, so 00 00 02 1C is 2 x 256 + 28 = 540.
    auto be32 = [&](size_t at) {
        unsigned v = 0;
        for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(png[at + k]);
        return v;
    };
    return {be32(16), be32(20)};
}

TEST(PlayCommand, HeadlessScreenshotsAreDrawnInSoftware) {
    TempDir dir;
    const std::string shot = dir / "headless.png";
    // With the display variables removed the picture cannot come from a window, yet it must have
    // the window's full size.
    const Outcome o = RunShell("env -u DISPLAY -u WAYLAND_DISPLAY " +
                               Pegfall("play --headless --quit-after 0.1 --screenshot '" + shot + "'"));
    ASSERT_EQ(o.code, 0) << o.output;
    EXPECT_EQ(PngSize(ReadFile(shot)), std::make_pair(540u, 960u)) << o.output;
    // The parent folder is missing and is not created for the player. The run has to notice this
    // at the start, not when the picture is due.
    const Outcome unwritable =
        RunShell(Pegfall("play --headless --quit-after 0.1 --screenshot '" + (dir / "no/such/dir.png") + "'"));
    // Refused before anything plays.
    EXPECT_EQ(unwritable.code, 1) << unwritable.output;
    EXPECT_NE(unwritable.output.find("--screenshot " + (dir / "no/such/dir.png") + ": the folder " + (dir / "no/such") +
                                     " does not exist"),
              std::string::npos)
        << unwritable.output;
    EXPECT_EQ(unwritable.output.find("Played "), std::string::npos) << unwritable.output;
}

TEST(PlayCommand, ARealWindowUnderXvfbWritesTheLastFrameAsAPng) {
    // The skip also leaves the test at once, so nothing below runs on a machine without the
    // virtual display.
    if (RunShell("command -v xvfb-run").code != 0) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    // The space in the name is deliberate: it checks that the path survives the quoting through
    // xvfb-run and env.
    const std::string shot = dir / "last frame.png";
    // The -a option picks a free display number, so tests running side by side do not collide. The
    // screen is 1024 high, enough for the 960 of the window to open unscaled.
    const Outcome o = RunShell("xvfb-run -a -s '-screen 0 1280x1024x24' " +
                               Pegfall("play --screenshot '" + shot + "' --quit-after 1"));
    ASSERT_EQ(o.code, 0) << o.output;
    // The portrait 540 x 960 window.
    EXPECT_EQ(PngSize(ReadFile(shot)), std::make_pair(540u, 960u)) << o.output;
    // The loop holds to its frame slots: one second is at most about 60 frames.
    const size_t at = o.output.find("Played ");
    ASSERT_NE(at, std::string::npos) << o.output;
    // Seven characters skip "Played ", and stoi stops at the first character after the number.
    // There is a margin of two frames above 60 and no lower bound, since a busy machine may play
    // fewer.
    EXPECT_LE(std::stoi(o.output.substr(at + 7)), 62) << o.output;
}

// An idle screen in a real window: frames that show the same picture are
// neither drawn nor presented, the loop still holds to its slots, and the
// last frame's picture is still written whole.
TEST(PlayCommand, AnIdleScreenIsNotDrawnAgainUntilItChanges) {
    if (RunShell("command -v xvfb-run").code != 0) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    const std::string shot = dir / "lobby.png";
    // The dummy audio driver spares the run a sound device. The data folder is fresh, so the lobby
    // does not depend on what other tests stored in the shared one.
    const Outcome o = RunShell("xvfb-run -a -s '-screen 0 1280x1024x24' env SDL_AUDIODRIVER=dummy " +
                               Pegfall("play --scene Lobby --data-dir '" + (dir / "data") + "' --screenshot '" + shot +
                                       "' --quit-after 2 --stats"));
    ASSERT_EQ(o.code, 0) << o.output;
    EXPECT_EQ(PngSize(ReadFile(shot)), std::make_pair(540u, 960u)) << o.output;
    // Reads the whole number after "name: " in the printed statistics. A missing figure gives -1,
    // which fails the checks below instead of passing as a zero.
    auto figure = [&](const std::string& name) {
        const size_t at = o.output.find(name + ": ");
        return at == std::string::npos ? -1 : std::stoi(o.output.substr(at + name.size() + 2));
    };
    const int frames = figure("frames measured");
    const int notRedrawn = figure("frames not redrawn");
    ASSERT_GT(frames, 0) << o.output;
    EXPECT_LE(frames, 124) << "two seconds are at most about 120 frames\n" << o.output;
    // At least one frame in Renderer::kRedrawFrames is drawn anyway.
    EXPECT_GE(notRedrawn, frames / 2) << o.output;
    // Strictly fewer, because at least one frame has to be drawn for there to be a picture to
    // keep.
    EXPECT_LT(notRedrawn, frames) << o.output;
}

TEST(PlayCommand, TheWindowFitsTheDisplayOrTakesTheAskedSizeOrTheWholeScreen) {
    if (RunShell("command -v xvfb-run").code != 0) GTEST_SKIP() << "xvfb-run is not installed";
    struct Case {
        const char* screen;
        const char* options;
        unsigned width;
        unsigned height;
    };
    // Without options the window keeps its 9:16 shape and shrinks to the display: 720 high and 720
    // x 9 / 16 = 405 wide on a screen 768 high. An asked size is taken as given, and the full
    // screen takes the display's own shape even when that is not portrait.
    const Case cases[] = {
        {"1024x768x24", "", 405, 720},
        {"1280x1024x24", "--window 360x640", 360, 640},
        {"800x600x24", "--fullscreen", 800, 600},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so a picture from the case before cannot stand in for one
        // that was not written.
        TempDir dir;
        const std::string shot = dir / "frame.png";
        const Outcome o = RunShell(std::string("xvfb-run -a -s '-screen 0 ") + c.screen + "' " +
                                   Pegfall(std::string("play ") + c.options + " --screenshot '" + shot +
                                           "' --quit-after 0.5"));
        ASSERT_EQ(o.code, 0) << c.screen << " " << c.options << "\n" << o.output;
        EXPECT_EQ(PngSize(ReadFile(shot)), std::make_pair(c.width, c.height)) << c.screen << " " << c.options;
    }
}

TEST(PlayCommand, AnInputScriptDrivesARealWindowToItsEnd) {
    if (RunShell("command -v xvfb-run").code != 0) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    const std::string script = dir / "tap.input";
    // One frame, one more and then eight make 10, at 0.25 s each 2.50 s. The eight come after the
    // focus is lost, so the count also shows that losing it does not cut the script short.
    std::ofstream(script) << "pegfall-input 1\nframe 0.25\nmouse down 0 10 10\nframe 0.25\nmouse up 0 10 10\n"
                             "focus lost\nframes 8 0.25\n";
    const Outcome o = RunShell("xvfb-run -a " + Pegfall("play --input-script '" + script + "'"));
    ASSERT_EQ(o.code, 0) << o.output;
    // The script's own frame times, not the window's clock.
    EXPECT_NE(o.output.find("Played 10 frames in 2.50 s"), std::string::npos) << o.output;
}

// The platform check scene in a real window: a press on the button and a
// press on the board each drop a ball (the scene drops one at the start).
TEST(PlayCommand, ThePlatformCheckSceneTakesButtonAndBoardPresses) {
    if (RunShell("command -v xvfb-run").code != 0) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    const std::string script = dir / "check.input";
    const std::string shot = dir / "check.png";
    // Each press is held for one frame and released before the next event. The button is pressed
    // at 270, 165 and the board at 100, 700, and the 60 frames at the end let the run go on for
    // about a second before the picture.
    std::ofstream(script) << "pegfall-input 1\nframes 30 0.016\n"
                             "frame 0.016\nmouse down 0 270 165\nframe 0.016\nmouse up 0 270 165\n"
                             "frame 0.016\nmouse down 0 100 700\nframe 0.016\nmouse up 0 100 700\n"
                             "frames 60 0.016\n";
    const Outcome o = RunShell("xvfb-run -a " + Pegfall("play --scene PlatformCheck --input-script '" + script +
                                                        "' --screenshot '" + shot + "'"));
    ASSERT_EQ(o.code, 0) << o.output;
    EXPECT_NE(o.output.find("Dropped ball 3"), std::string::npos) << o.output;
    // The ball from the start and the two presses make three. A fourth would mean that a release
    // also dropped one, or that the press on the button was taken by the board as well.
    EXPECT_EQ(o.output.find("Dropped ball 4"), std::string::npos) << o.output;
    EXPECT_EQ(PngSize(ReadFile(shot)), std::make_pair(540u, 960u)) << o.output;
}

// Screenshots named by the script land in the chosen folder, headless too;
// the script stops at its quit line.
TEST(PlayCommand, ScriptScreenshotsLandInTheScreenshotFolder) {
    TempDir dir;
    const std::string script = dir / "shots.input";
    // The file names are relative to the folder given by --screenshot-dir. The frames before the
    // quit line add up to 3 + 3 = 6, the number the run has to report.
    std::ofstream(script) << "pegfall-input 1\nframes 3 0.016\nscreenshot first.png\n"
                             "frames 3 0.016\nscreenshot second.png\nquit\n";
    const Outcome o = RunShell("env -u DISPLAY " + Pegfall("play --headless --scene PlatformCheck --input-script '" +
                                                           script + "' --screenshot-dir '" + dir.path.string() + "'"));
    ASSERT_EQ(o.code, 0) << o.output;
    EXPECT_NE(o.output.find("Played 6 frames"), std::string::npos) << o.output;
    // Both pictures are checked, so a later screenshot must neither replace the earlier one nor be
    // lost when the script quits right after it.
    EXPECT_EQ(PngSize(ReadFile(dir / "first.png")), std::make_pair(540u, 960u)) << o.output;
    EXPECT_EQ(PngSize(ReadFile(dir / "second.png")), std::make_pair(540u, 960u)) << o.output;
}

}  // namespace
