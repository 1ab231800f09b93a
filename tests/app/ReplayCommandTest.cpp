// The replay commands as a player or a server runs them: simulate prints one
// JSON line per match and writes replays that verify; an edited or broken
// replay makes verify fail with a clear message; a replay recorded with a
// match's record is exported and verifies; a replay plays back in a real
// window under Xvfb.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/replay/Simulation.h"
#include "game/tournament/MatchStore.h"
#include "support/RunCommand.h"
#include "support/TempFolder.h"

namespace {

// Every command below wraps this path in single quotes, so spaces in it survive the shell. The
// path itself must hold no single quote.
const std::string kPegfall = testing_support::PegfallBinary();

using Outcome = testing_support::CommandOutcome;

// Runs the program through a shell and returns its output and exit code. Stderr is merged in by
// default, so checks on messages see both streams. Pass false when the output is parsed as JSON,
// since a stray stderr line would break the parse. The arguments reach the shell as they are, so
// callers quote their own paths.
Outcome Pegfall(const std::string& args, bool withStderr = true) {
    return testing_support::RunCommand("'" + kPegfall + "' " + args + (withStderr ? " 2>&1" : " 2>/dev/null"));
}

std::string ReadFile(const std::filesystem::path& path) { return testing_support::ReadWholeFile(path); }

// The temporary stream is closed at the end of the statement, so the text is on disk before a
// command started next reads it.
void WriteFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

bool Has(const Outcome& o, const std::string& text) { return o.output.find(text) != std::string::npos; }

TEST(ReplayCommand, SimulatePrintsOneJsonLinePerMatchAndItsReplaysVerify) {
    testing_support::TempFolder dir;
    const std::string log = (dir.path / "sim.log").string();
    const std::string replays = (dir.path / "match.input").string();
    // Seed 40 with two matches plays seeds 40 and 41, one output line each.
    const Outcome o = Pegfall("simulate --seed 40 --matches 2 --log '" + log + "' --replay-out '" + replays + "' --check",
                          false);
    ASSERT_EQ(o.code, 0) << o.output;
    std::istringstream lines(o.output);
    std::string line;
    // Serves as the expected seed of the next line and as the line count: after two lines it must
    // stand at 42, so a missing or extra match also fails.
    uint64_t seed = 40;
    while (std::getline(lines, line)) {
        const nlohmann::json j = nlohmann::json::parse(line);
        EXPECT_EQ(j["seed"], seed);
        for (const char* field : {"board", "end", "finalScore", "baseScore", "roundsScore", "timesScore",
                                  "ballsRemaining", "timeRemaining", "shots", "pegsHit", "pegsAtStart", "submissions",
                                  "hash", "shotSeconds"})
            EXPECT_TRUE(j.contains(field)) << field;
        EXPECT_EQ(j["submissions"], 1);
        // Each shot whose ball left play has its length; only the last may still be in play.
        const int shots = j["shots"].get<int>();
        // With 10 shots there are 10 lengths, or 9 when the match ended with the last ball still
        // in play.
        const auto lengths = j["shotSeconds"].size();
        EXPECT_TRUE(static_cast<int>(lengths) == shots || static_cast<int>(lengths) == shots - 1) << line;
        for (const nlohmann::json& seconds : j["shotSeconds"]) EXPECT_GT(seconds.get<double>(), 0.0) << line;
        // The seed goes in before the extension of the --replay-out name: match.input becomes
        // match-40.input and match-41.input.
        const std::string file = (dir.path / ("match-" + std::to_string(seed) + ".input")).string();
        const Outcome verified = Pegfall("verify '" + file + "'");
        EXPECT_EQ(verified.code, 0) << verified.output;
        // The hash that verify reaches by playing the file must equal the one simulate printed,
        // which ties the two commands to the same end state.
        EXPECT_TRUE(Has(verified, "end-state hash " + j["hash"].get<std::string>())) << verified.output;
        ++seed;
    }
    EXPECT_EQ(seed, 42u);
    // Every line of the log carries the game time of its frame.
    const std::string logged = ReadFile(log);
    // The match is named by its seed as 16 hexadecimal digits: 0x28 is 40.
    EXPECT_NE(logged.find("t=0.0000 [info] Match 0000000000000028 begins"), std::string::npos) << logged.substr(0, 400);
    EXPECT_NE(logged.find("[info] The local platform recorded the score"), std::string::npos);
}

TEST(ReplayCommand, SimulateAndVerifyOnSeveralThreadsPrintWhatOneThreadPrints) {
    testing_support::TempFolder dir;
    // What one simulate run leaves behind, kept apart so that a difference between thread counts
    // shows in which stream it arose.
    struct Run {
        Outcome out;
        std::string log;
        std::string stderrText;
    };
    // Stdout and stderr apart: piped, stderr shows no progress at all.
    auto simulate = [&](int jobs, const std::string& bot) {
        // Bot and thread count make the file names, such as random1 and random4, so no run
        // overwrites another's log or replays before they are compared.
        const std::string tag = bot + std::to_string(jobs);
        const std::string log = (dir.path / (tag + ".log")).string();
        const std::string errors = (dir.path / (tag + ".err")).string();
        Run run;
        // Calls RunCommand directly because the Pegfall helper can only merge or drop stderr, and
        // here it goes to a file of its own.
        run.out = testing_support::RunCommand("'" + kPegfall + "' simulate --seed 70 --matches 9 --bot " + bot +
                                              " --candidates 2 --check --jobs " + std::to_string(jobs) + " --log '" +
                                              log + "' --replay-out '" + (dir.path / (tag + ".input")).string() +
                                              "' 2>'" + errors + "'");
        run.log = ReadFile(log);
        run.stderrText = ReadFile(errors);
        return run;
    };
    for (const std::string bot : {"random", "aim"}) {
        SCOPED_TRACE(bot);
        // The one-thread run is the reference. It is asserted to succeed first, as comparing
        // against a failed run would prove nothing.
        const Run one = simulate(1, bot);
        ASSERT_EQ(one.out.code, 0) << one.stderrText;
        EXPECT_EQ(std::count(one.out.output.begin(), one.out.output.end(), '\n'), 9);
        EXPECT_FALSE(one.log.empty());
        const Run four = simulate(4, bot);
        EXPECT_EQ(four.out.code, 0) << four.stderrText;
        EXPECT_EQ(four.out.output, one.out.output);
        EXPECT_EQ(four.log, one.log);
        EXPECT_EQ(four.stderrText, "");
        // Seeds 70 to 78 are the nine matches. Their replays, such as random4-70.input and
        // random1-70.input, must match in full, not just in their printed results.
        for (uint64_t seed = 70; seed < 79; ++seed) {
            const std::string tag = bot;
            EXPECT_EQ(ReadFile(dir.path / (tag + "4-" + std::to_string(seed) + ".input")),
                      ReadFile(dir.path / (tag + "1-" + std::to_string(seed) + ".input")))
                << seed;
        }
    }

    // Several replays, one broken: each is reported in the order given, and
    // the run fails for the broken one alone.
    WriteFile(dir.path / "broken.input", "pegfall-input 1\nnonsense\n");
    // Each name is added with a leading space, so the list can follow the last option directly.
    std::string files;
    // Takes replays of both bots from the one-thread runs and puts the broken one in the middle,
    // so good files after it show that a failure does not stop the rest.
    for (const char* name : {"random1-70", "random1-71", "broken", "random1-72", "aim1-73"})
        files += " '" + (dir.path / (std::string(name) + ".input")).string() + "'";
    const Outcome verifyOne = Pegfall("verify --jobs 1" + files);
    const Outcome verifyThree = Pegfall("verify --jobs 3" + files);
    // Code 1 means a replay failed; code 2, checked further down, means the command line itself
    // was refused.
    EXPECT_EQ(verifyOne.code, 1);
    EXPECT_EQ(verifyThree.code, 1);
    EXPECT_EQ(verifyThree.output, verifyOne.output);
    // Five files give five lines: the broken one takes a single line like the others.
    EXPECT_EQ(std::count(verifyOne.output.begin(), verifyOne.output.end(), '\n'), 5) << verifyOne.output;
    EXPECT_LT(verifyOne.output.find("random1-71.input: verified: "), verifyOne.output.find("broken.input cannot be used"))
        << verifyOne.output;
    EXPECT_LT(verifyOne.output.find("broken.input cannot be used"), verifyOne.output.find("aim1-73.input: verified: "))
        << verifyOne.output;
    // A thread count must be a number of at least one, so both 0 and a word are refused as usage
    // errors.
    EXPECT_EQ(Pegfall("verify --jobs 0" + files).code, 2);
    EXPECT_EQ(Pegfall("simulate --seed 1 --jobs many").code, 2);
}

// With --shot-lengths a last line sums up the shots of all the matches.
TEST(ReplayCommand, SimulateSumsUpTheShotLengths) {
    const Outcome o = Pegfall("simulate --seed 7 --matches 3 --shot-lengths", false);
    ASSERT_EQ(o.code, 0) << o.output;
    std::istringstream lines(o.output);
    std::string line;
    std::vector<nlohmann::json> parsed;
    while (std::getline(lines, line)) parsed.push_back(nlohmann::json::parse(line));
    // Three match lines and the summary.
    ASSERT_EQ(parsed.size(), 4u) << o.output;
    size_t shots = 0;
    double longest = 0.0;
    // Stops before the last element, which is the summary, and gathers the count and maximum from
    // the match lines to compare with it.
    for (size_t i = 0; i < 3; ++i)
        for (const nlohmann::json& seconds : parsed[i]["shotSeconds"]) {
            ++shots;
            longest = std::max(longest, seconds.get<double>());
        }
    const nlohmann::json& summary = parsed.back();
    EXPECT_EQ(summary["matches"], 3);
    EXPECT_EQ(summary["shotLengths"]["shots"].get<size_t>(), shots);
    EXPECT_NEAR(summary["shotLengths"]["longestSeconds"].get<double>(), longest, 0.0015);
    // A median cannot exceed the 99th percentile of the same lengths, but with few shots the two
    // may be equal.
    EXPECT_LE(summary["shotLengths"]["medianSeconds"].get<double>(), summary["shotLengths"]["p99Seconds"].get<double>());
}

// Plays one match in this process, derives damaged files from its replay text and gives each to
// verify.
TEST(ReplayCommand, VerifyFailsOnAnEditedOrBrokenReplayAndSaysWhy) {
    testing_support::TempFolder dir;
    const pegfall::SimulationResult played = pegfall::Simulate({.seed = 9});
    ASSERT_TRUE(played.ended);
    const std::string text = played.replay.ToText();
    // The exact text of the score entry as the replay writes it, used to find the place to edit.
    const std::string score = "meta final-score " + std::to_string(played.replay.finalScore);
    std::string edited = text;
    // Appends a digit, so a score of 1200 would read 12005. The file still parses, and only the
    // comparison with the replayed match can catch it. If the entry were absent, find would return
    // npos and replace would throw.
    edited.replace(edited.find(score), score.size(), score + "5");
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"edited.input", edited, "does not verify:\n  - the final score differs"},
        {"cut.input", text.substr(0, text.size() / 2), "cannot be used: "},
        {"empty.input", "", "cannot be used: "},
        {"binary.input", std::string("pegfall-input 1\n\x01\x02", 18), "cannot be used: line 2"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = dir.path / c.name;
        WriteFile(file, c.text);
        const Outcome o = Pegfall("verify '" + file.string() + "'");
        EXPECT_EQ(o.code, 1) << c.name << "\n" << o.output;
        EXPECT_TRUE(Has(o, c.says)) << c.name << "\n" << o.output;
    }
    // This file was never written, so the failure comes from opening it and not from its contents.
    const Outcome missing = Pegfall("verify '" + (dir.path / "absent.input").string() + "'");
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(Has(missing, "cannot open input script")) << missing.output;
    // Leaving out the replay file or the seed is a usage error, code 2, unlike the code 1 of a
    // replay that fails.
    EXPECT_EQ(Pegfall("verify").code, 2);
    EXPECT_EQ(Pegfall("simulate --matches 2").code, 2);
    EXPECT_TRUE(Has(Pegfall("simulate --seed 1 --bot clever"), "--bot is random or aim, not 'clever'"));
    EXPECT_TRUE(Has(Pegfall("simulate --seed 1 --dt 0"), "--dt needs a frame time"));
}

TEST(ReplayCommand, AReplayKeptWithItsMatchRecordIsExportedAndVerifies) {
    testing_support::TempFolder data;
    const pegfall::SimulationResult played = pegfall::Simulate({.seed = 12});
    ASSERT_TRUE(played.ended);
    int64_t id = 0;
    {
        // The enclosing block destroys the store before the command opens the same data folder
        // from another process.
        pegfall::MatchStore store(data.path / pegfall::MatchStore::defaultFileName);
        pegfall::MatchRecord match;
        match.seed = 12;
        match.started = "2026-12-23 10:00:00";
        match.player = "Ada";
        // The insert gives match its id, which SetReplay and the expected messages below rely on.
        ASSERT_TRUE(store.InsertMatch(match));
        pegfall::MatchRecord later = match;
        // Clears the copied id so that this goes in as a second record, with the next id.
        later.id = 0;
        ASSERT_TRUE(store.InsertMatch(later));
        // Only the first match gets a replay; the later one stays without, for the checks below.
        ASSERT_TRUE(store.SetReplay(match.id, played.replay.ToText()));
        id = match.id;
    }
    const std::string out = (data.path / "exported.input").string();
    const std::string dataDir = "--data-dir '" + data.path.string() + "'";
    // With no match number given, the export has to reach past the newer match, which has no
    // replay, to the one that has.
    const Outcome exported = Pegfall("export-replay " + dataDir + " --out '" + out + "'");
    ASSERT_EQ(exported.code, 0) << exported.output;
    EXPECT_TRUE(Has(exported, "exported the replay of match " + std::to_string(id))) << exported.output;
    // The export must return the stored text unchanged, character for character.
    EXPECT_EQ(ReadFile(out), played.replay.ToText());
    EXPECT_EQ(Pegfall("verify '" + out + "'").code, 0);

    // The next id belongs to the later match, which exists but has no replay. That is a different
    // message from the one for 999, which is no match at all.
    const Outcome none = Pegfall("export-replay " + std::to_string(id + 1) + " " + dataDir + " --out '" + out + "'");
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(Has(none, "match " + std::to_string(id + 1) + " has no replay")) << none.output;
    EXPECT_TRUE(Has(Pegfall("export-replay 999 " + dataDir + " --out x"), "there is no match 999"));
    // An export without --out has nowhere to write and is a usage error.
    EXPECT_EQ(Pegfall("export-replay " + dataDir).code, 2);
}

TEST(ReplayCommand, AReplayPlaysBackInARealWindowUnderXvfb) {
    // The shell's command -v fails when the program is not found; the test is then skipped, since
    // nothing can be shown without a display server.
    if (std::system("command -v xvfb-run > /dev/null") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    testing_support::TempFolder dir;
    const pegfall::SimulationResult played = pegfall::Simulate({.seed = 4});
    ASSERT_TRUE(played.ended);
    const std::filesystem::path file = dir.path / "match.input";
    WriteFile(file, played.replay.ToText());
    // The -a option lets xvfb-run choose a free display number, so runs side by side do not
    // collide. Stderr is joined to the pipe so that the checks below also see what the libraries
    // print.
    FILE* pipe = popen(("xvfb-run -a -s '-screen 0 1280x1024x24' '" + kPegfall + "' replay '" + file.string() +
                        "' --speed 0 2>&1")
                           .c_str(),
                       "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, n);
    // The pipe has been read to its end by now, so the child cannot be stuck on a full one. The
    // value is a wait status: WIFEXITED rules out death by a signal before the exit code is read.
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    // The frame count comes from the replay made in this process, so playback that stops early
    // fails even if it exits with 0. On failure only the last 2000 characters are shown.
    EXPECT_NE(output.find("replayed " + std::to_string(played.replay.frames.size()) +
                          " frames: the match ended as recorded"),
              std::string::npos)
        << output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
    // A replay submits into scratch records and leaves nothing undone.
    EXPECT_EQ(output.find("not yet carried out"), std::string::npos) << output;
    // What the sound and display libraries print while starting stays off
    // the terminal; the game's own line says what became of the sound.
    for (const char* noise : {"ALSA lib", "XDG_RUNTIME_DIR"}) EXPECT_EQ(output.find(noise), std::string::npos) << output;
    // Either line will do, because whether the machine has a sound device is not up to the test.
    EXPECT_TRUE(output.find("No sound: ") != std::string::npos || output.find("Audio plays on ") != std::string::npos)
        << output;
}

}  // namespace
