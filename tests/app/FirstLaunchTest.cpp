// The whole first launch in a real window under Xvfb, driven by the input
// script tests/app/first-launch.input: the menu, the tutorial, the lobby, a
// match of seed 2A played with aimed shots to its end, the summary, the way
// back to the lobby and a visit to the progression room. The screenshots are
// checked for what must be on them, then the settings file and the platform's
// records the run left behind.

#include <gtest/gtest.h>

#include <SDL_image.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/storage/StoredSettings.h"
#include "game/tournament/MatchStore.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

const std::string kPegfall = std::string(PEGFALL_BINARY_DIR) + "/app/pegfall";
const fs::path kScript = fs::path(__FILE__).parent_path() / "first-launch.input";

struct Outcome {
    int code = -1;
    std::string output;
};

Outcome RunShell(const std::string& command) {
    Outcome out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.output.append(buffer, n);
    const int status = pclose(pipe);
    out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// A screenshot's pixels, read back through SDL_image.
class Picture {
public:
    explicit Picture(const fs::path& file) {
        if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() {
        if (surface) SDL_FreeSurface(surface);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool ok() const { return surface != nullptr; }
    int width() const { return surface ? surface->w : 0; }
    int height() const { return surface ? surface->h : 0; }
    // The pixel at x, y from the top-left corner, as an opaque colour.
    eng::Color At(int x, int y) const {
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        const uint8_t* p = row + 4 * x;
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
    }
    // How many pixels lie within `tolerance` (per channel) of `color`.
    int Count(eng::Color color, float tolerance = 0.06f) const {
        return CountIf([&](eng::Color c) { return Near(c, color, tolerance); });
    }
    template <typename Predicate>
    int CountIf(Predicate predicate) const {
        int count = 0;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                if (predicate(At(x, y))) ++count;
        return count;
    }
    // Distinct colours on a coarse grid: a blank or single-colour frame has one.
    size_t Colours() const {
        std::set<uint32_t> seen;
        for (int y = 0; y < height(); y += 4)
            for (int x = 0; x < width(); x += 4) {
                const eng::Color c = At(x, y);
                seen.insert(static_cast<uint32_t>(c.r * 255) << 16 | static_cast<uint32_t>(c.g * 255) << 8 |
                            static_cast<uint32_t>(c.b * 255));
            }
        return seen.size();
    }
    static bool Near(eng::Color a, eng::Color b, float tolerance) {
        return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
               std::fabs(a.b - b.b) <= tolerance;
    }

private:
    SDL_Surface* surface = nullptr;
};

// The colours the scenes are authored with (docs/authored.md).
constexpr eng::Color kPlayButton = eng::Color::Hex(0xFFB627);
constexpr eng::Color kSummaryPanel = eng::Color::Hex(0x1B2A49);
constexpr eng::Color kFinalScore = eng::Color::Hex(0xFFD166);
constexpr eng::Color kContinue = eng::Color::Hex(0x06D6A0);
constexpr eng::Color kHistoryRow = eng::Color::Hex(0x1F3A60);

TEST(FirstLaunch, TheWholeFlowPlaysInARealWindow) {
    if (RunShell("command -v xvfb-run").code != 0) GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_TRUE(fs::exists(kScript)) << kScript;
    testing_support::TempFolder data;
    const fs::path shots = data.path / "shots";
    fs::create_directories(shots);
    const Outcome run = RunShell("xvfb-run -a -s '-screen 0 1280x1024x24' env SDL_AUDIODRIVER=dummy '" + kPegfall +
                                 "' play --data-dir '" + data.path.string() + "' --input-script '" + kScript.string() +
                                 "' --screenshot-dir '" + shots.string() + "' --stats");
    ASSERT_EQ(run.code, 0) << run.output;
    // The run's figures, for the log (the README keeps the measured ones).
    for (const char* figure : {"first frame:", "frame work p50:", "frame work p99:", "peak memory:"}) {
        const size_t at = run.output.find(figure);
        ASSERT_NE(at, std::string::npos) << figure << "\n" << run.output;
        std::printf("%s\n", run.output.substr(at, run.output.find('\n', at) - at).c_str());
    }
    EXPECT_NE(run.output.find("Window 540 x 960 pixels"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Match 000000000000002A begins"), std::string::npos) << run.output;

    for (const char* name : {"menu.png", "tutorial.png", "lobby.png", "match.png", "aim.png", "flight.png",
                             "summary.png", "lobby-after.png", "room.png", "lobby-back.png"}) {
        const Picture picture(shots / name);
        ASSERT_TRUE(picture.ok()) << name << ": " << IMG_GetError();
        EXPECT_EQ(picture.width(), 540) << name;
        EXPECT_EQ(picture.height(), 960) << name;
        EXPECT_GT(picture.Colours(), 8u) << name << " is blank";
    }

    const Picture menu(shots / "menu.png");
    // The menu's night-blue backdrop: a gradient, so its hue is checked, not one colour.
    const eng::Color backdrop = menu.At(20, 450);
    EXPECT_TRUE(backdrop.b > backdrop.r && backdrop.b > backdrop.g && backdrop.b < 0.5f);
    EXPECT_TRUE(Picture::Near(menu.At(270, 900), kPlayButton, 0.03f));

    // The board of seed 2A, Ferris Wheel: 16 ordinary pegs of about 22 pixels
    // across, in the board's own tint of blue (every board tints its pegs a
    // bright blue), and 3 special ones.
    const Picture match(shots / "match.png");
    const int pegPixels = match.CountIf([](eng::Color c) { return c.b >= 0.8f && c.b - c.r >= 0.3f; });
    EXPECT_GT(pegPixels, 16 * 200) << "too few peg pixels";

    const Picture summary(shots / "summary.png");
    EXPECT_TRUE(Picture::Near(summary.At(60, 400), kSummaryPanel, 0.03f));
    EXPECT_GT(summary.Count(kFinalScore), 1000) << "no final score";
    EXPECT_TRUE(Picture::Near(summary.At(140, 780), kContinue, 0.03f)) << "no continue button";

    // Back in the lobby, the match is the history's first row.
    const Picture lobby(shots / "lobby-after.png");
    EXPECT_TRUE(Picture::Near(lobby.At(300, 402), kHistoryRow, 0.03f));
    EXPECT_FALSE(Picture::Near(Picture(shots / "lobby.png").At(300, 402), kHistoryRow, 0.03f));

    // The progression room draws the match as the newest bar of both charts
    // (in the gold of the play button), and its button leads back.
    EXPECT_GT(Picture(shots / "room.png").Count(kPlayButton, 0.03f), 3000) << "no newest bar";
    EXPECT_TRUE(Picture::Near(Picture(shots / "lobby-back.png").At(300, 402), kHistoryRow, 0.03f));

    // The settings: one launch counted (the second press of play closes the
    // tutorial on its way to the lobby), the best scores of the match, the
    // haptics left on.
    int best = 0;
    {
        eng::Engine engine;
        eng::StoredSettings::Install(engine, data.path);
        eng::StoredSettings& settings = eng::StoredSettings::Of(engine);
        EXPECT_EQ(settings.GetInt("TutolaunchCount", 0), 1);
        best = settings.GetInt("BestScoreAllTime", 0);
        EXPECT_GT(best, 0);
        EXPECT_EQ(settings.GetInt("BestScoreToday", 0), best);
        EXPECT_FALSE(settings.GetString("LastSavedDate", "").empty());
        EXPECT_EQ(settings.GetInt("haptic", 1), 1);
    }

    // The records: the one match, its seed and board, its score submitted.
    pegfall::MatchStore store(data.path / pegfall::MatchStore::defaultFileName);
    ASSERT_TRUE(store.Open()) << store.LastError();
    const std::vector<pegfall::MatchRecord> matches = store.RecentMatches(10);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].seed, 0x2Au);
    EXPECT_EQ(matches[0].board, "Layout_12_Ferris Wheel");
    EXPECT_EQ(matches[0].state, pegfall::SubmissionState::Submitted);
    EXPECT_EQ(matches[0].score, std::to_string(best));
    EXPECT_FALSE(matches[0].finished.empty());
    const std::vector<pegfall::SubmissionRecord> submissions = store.Submissions(matches[0].id);
    ASSERT_EQ(submissions.size(), 1u);
    EXPECT_TRUE(submissions[0].succeeded);

    // The match played in the window kept its replay: exported, it verifies,
    // and the same replay with its score raised does not.
    const fs::path replay = data.path / "match.input";
    const Outcome exported = RunShell("'" + kPegfall + "' export-replay --data-dir '" + data.path.string() +
                                      "' --out '" + replay.string() + "'");
    ASSERT_EQ(exported.code, 0) << exported.output;
    const Outcome verified = RunShell("'" + kPegfall + "' verify '" + replay.string() + "'");
    EXPECT_EQ(verified.code, 0) << verified.output;
    EXPECT_NE(verified.output.find("final score " + std::to_string(best)), std::string::npos) << verified.output;
    const Outcome tampered = RunShell("sed 's/^meta final-score .*/meta final-score 99999/' '" + replay.string() +
                                      "' > '" + replay.string() + ".edited' && '" + kPegfall + "' verify '" +
                                      replay.string() + ".edited'");
    EXPECT_EQ(tampered.code, 1) << tampered.output;
    EXPECT_NE(tampered.output.find("the final score differs"), std::string::npos) << tampered.output;
}

}  // namespace
