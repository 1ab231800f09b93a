#pragma once
// `pegfall play`: the game in a window (or headless), one engine frame per
// loop turn, until the player quits, the time is up or the input script ends.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/tournament/SubmissionFaults.h"

namespace app {

struct PlayOptions {
    // No window: the null renderer, frames of a fixed 1/60 s as fast as they run.
    bool headless = false;
    // Write the last frame as a PNG here before quitting.
    std::string screenshot;
    // Quit once this many seconds of real time have run (the engine's
    // unscaled clock: measured in a window, 1/60 s a frame headless); < 0: never.
    double quitAfter = -1.0;
    // Play the touches, mouse, focus and frame times of this input script
    // instead of the player's; quit when it ends.
    std::string inputScript;
    // The folder the input script's screenshots are written to (empty: the
    // current folder).
    std::string screenshotDir;
    // Record what the player does, frame by frame, to this input script.
    std::string recordInput;
    // The scene to start in (empty: the start menu).
    std::string scene;
    // The board the game scene shows outside a tournament match (developer
    // option: --scene Game --layout N); -1 = the drawn one.
    int layout = -1;
    // The folder of the stored settings and match records (empty: the
    // environment's PEGFALL_DATA_DIR, else the user's data folder).
    std::string dataDir;
    // The culture of displayed numbers and dates (empty: the user's).
    std::string culture;
    // Score submissions the local platform is to fail on purpose.
    pegfall::SubmissionFaults faults;
    // The window's size in points (0 x 0: fit the display's height) and
    // whether it covers the whole display.
    int windowWidth = 0;
    int windowHeight = 0;
    bool fullscreen = false;
    // Print the run's figures at the end (see RunStats.h).
    bool stats = false;
    // The tournament server to play against (the networked platform); empty:
    // the stored setting "TournamentServer", else the local platform.
    std::string server;
};

// Reads one of play's options at args[i] (moving i past its value). Returns
// false when args[i] is not one of them; `problem` is set when it is one but
// its value is missing or wrong.
bool ParsePlayOption(const std::vector<std::string>& args, size_t& i, PlayOptions& options, std::string& problem);
// The usage lines of play's options.
extern const char* const kPlayOptionsUsage;
// A problem with the options taken together, or empty.
std::string CheckPlayOptions(const PlayOptions& options);

// One run of the game, frame by frame. RunPlay plays it to its end at once;
// the browser plays it a few frames at a time between the page's own events,
// so that a long run leaves the page responsive.
//
//   int code = 0;
//   std::unique_ptr<PlayRun> run = PlayRun::Start(options, code);
//   if (!run) return code;
//   while (run->Step()) {}
//   return run->Finish();
class PlayRun {
public:
    // Sets the run up, up to its first frame; nullptr, with `code` the exit
    // code and the reason printed, when it cannot start.
    static std::unique_ptr<PlayRun> Start(const PlayOptions& options, int& code);
    ~PlayRun();
    PlayRun(const PlayRun&) = delete;
    PlayRun& operator=(const PlayRun&) = delete;

    // Plays the next frame unless the run is over (the player quit, the time
    // is up, the input script ended, a stop signal, a screenshot that could
    // not be saved); false once it is.
    bool Step();
    // Ends the run: the last picture, the figures and the recording are
    // saved. Returns the exit code (0 done, 1 failure).
    int Finish();

    // Frames played so far and the seconds of the game's unscaled clock.
    uint64_t frames() const;
    double seconds() const;

private:
    PlayRun();
    struct State;
    std::unique_ptr<State> state_;
};

// Runs the game; returns the exit code (0 done, 1 failure such as no display).
int RunPlay(const PlayOptions& options);

}  // namespace app
