// The pause: a real match, headless, paused by a loss of focus and by the
// Settings panel. While paused nothing in the game scene moves (the whole
// scene's state hash stands still), the board is hidden, and a resumed match
// plays on exactly as one never paused: a replay with pauses put in scores
// and ends the same, and focus changes slipped in around the shots gain
// nothing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StateHash.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptInputSource.h"
#include "engine/physics/SceneHash.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/MatchPause.h"
#include "game/replay/MatchReplay.h"
#include "game/replay/MatchSession.h"
#include "game/replay/VerifyReplay.h"
#include "support/GoldenMatch.h"

namespace {

using pegfall::MatchReplay;

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kFrameLine = "frame 0.016666668\n";

// The golden match's script.
const std::string kShots = testing_support::kGoldenMatchScript;
constexpr uint64_t kSeed = testing_support::kGoldenMatchSeed;

std::optional<MatchReplay> Play(const std::string& text) {
    eng::InputScriptReadResult read = eng::ParseInputScript(text);
    EXPECT_TRUE(read.ok) << read.error.ToString();
    pegfall::MatchSession session({.seed = kSeed, .cosmeticSeed = 7, .clock = {}});
    auto owned = std::make_unique<eng::ScriptInputSource>(std::move(read.script));
    eng::ScriptInputSource& source = *owned;
    session.Start(std::move(owned));
    while (!session.Ended() && !source.finished()) session.Frame(source.nextFrameTime());
    return session.replay();
}

// Puts `block` after every line that holds `after`.
std::string InsertAfter(const std::string& text, const std::string& after, const std::string& block) {
    std::string out;
    size_t from = 0;
    while (true) {
        const size_t at = text.find(after, from);
        if (at == std::string::npos) break;
        const size_t end = text.find('\n', at) + 1;
        out += text.substr(from, end - from) + block;
        from = end;
    }
    return out + text.substr(from);
}

// A live match fed by hand, frame by frame.
class PausedMatch {
public:
    PausedMatch() { session.Start(nullptr); }

    eng::Engine& engine() { return session.engine(); }
    eng::Scene& scene() { return *session.GameScene(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) session.Frame(kFrame);
    }
    void Feed(const eng::InputEvent& event) { engine().Service<eng::Input>().Feed(event); }
    // A press and lift at `at`, a frame each.
    void Tap(eng::Vec2 at) {
        Feed(eng::InputEvent::Touch(eng::InputEventType::TouchDown, 0, at));
        Frames(1);
        Feed(eng::InputEvent::Touch(eng::InputEventType::TouchUp, 0, at));
        Frames(1);
    }
    void TapObject(const std::string& name) {
        eng::GameObject* object = scene().Find(name);
        ASSERT_NE(object, nullptr) << name;
        const eng::RectF rect = object->GetComponent<eng::RectTransform>()->ScreenRect();
        Tap({rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f});
    }
    // A shot as the bots fire one: press, drag sideways, lift.
    void Shoot() {
        Feed(eng::InputEvent::Touch(eng::InputEventType::TouchDown, 0, {270, 480}));
        Frames(1);
        Feed(eng::InputEvent::Touch(eng::InputEventType::TouchMove, 0, {300, 476}));
        Frames(30);
        Feed(eng::InputEvent::Touch(eng::InputEventType::TouchUp, 0, {300, 476}));
        Frames(1);
    }
    uint64_t Hash() {
        eng::StateHash hash;
        eng::HashScene(scene(), hash);
        return hash.value();
    }
    bool Shown(const std::string& name) {
        eng::GameObject* object = scene().Find(name);
        return object && object->activeInHierarchy();
    }
    pegfall::MatchPause& Pause() { return *scene().FindObjectOfType<pegfall::MatchPause>(); }
    float TimeLeft() { return pegfall::timereffect::instance(engine())->timeRemaining; }

    pegfall::MatchSession session{{.seed = kSeed, .cosmeticSeed = 7, .clock = {}}};
};

TEST(Pause, EveryWayOfPausingStandsTheWholeMatchStillAndHidesTheBoard) {
    struct Case {
        const char* how;
        std::function<void(PausedMatch&)> pause;
        std::function<void(PausedMatch&)> resume;
        bool hint;
    };
    const Case cases[] = {
        {"focus lost, then back and a tap",
         [](PausedMatch& m) {
             m.Feed(eng::InputEvent::Focus(false));
             m.Frames(1);
         },
         [](PausedMatch& m) {
             m.Feed(eng::InputEvent::Focus(true));
             m.Frames(30);
             // Back in the game the board stays hidden until a tap.
             EXPECT_TRUE(m.engine().paused());
             EXPECT_TRUE(m.Shown("PausedOverlay"));
             m.TapObject("PausedOverlay");
         },
         true},
        {"the Settings panel opened, then closed",
         [](PausedMatch& m) { m.TapObject("OpenSettings"); },
         [](PausedMatch& m) {
             m.Frames(30);
             m.TapObject("CloseSettings");
             // The panel closes on real time while the match still stands.
             m.Frames(40);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        eng::ScopedLogCapture log;
        PausedMatch match;
        match.Frames(10);
        match.Shoot();
        // The ball is in flight, the hoop and the movers on their way.
        match.Frames(20);
        c.pause(match);
        // The Settings panel's opening runs on real time: let it settle.
        match.Frames(30);
        ASSERT_TRUE(match.engine().paused());
        EXPECT_TRUE(match.Shown("PausedOverlay"));
        EXPECT_EQ(match.Shown("PausedHint"), c.hint);
        const uint64_t still = match.Hash();
        const float left = match.TimeLeft();
        const double gameTime = match.engine().time.time;
        // Fifteen seconds away: nothing in the match moves.
        match.Frames(900);
        EXPECT_EQ(match.Hash(), still);
        EXPECT_EQ(match.TimeLeft(), left);
        EXPECT_EQ(match.engine().time.time, gameTime);
        // A shot tried during the pause fires nothing.
        match.Shoot();
        EXPECT_EQ(match.Hash(), still);

        c.resume(match);
        match.Frames(2);
        EXPECT_FALSE(match.engine().paused());
        EXPECT_FALSE(match.Shown("PausedOverlay"));
        match.Frames(60);
        EXPECT_LT(match.TimeLeft(), left - 0.9f);
        EXPECT_NE(match.Hash(), still);
    }
}

TEST(Pause, AnEndedMatchIsNeverPausedAndLeavingItLeavesNoPauseBehind) {
    eng::ScopedLogCapture log;
    PausedMatch match;
    match.Frames(10);
    match.Feed(eng::InputEvent::Focus(false));
    match.Frames(1);
    ASSERT_TRUE(match.engine().paused());
    // The scene goes (the program leaves the match): the engine runs again.
    match.engine().scenes.LoadSceneNow(match.scene().name());
    match.Feed(eng::InputEvent::Focus(true));
    match.Frames(2);
    EXPECT_FALSE(match.engine().paused());

    // Once the clock has run out, a loss of focus pauses nothing.
    pegfall::timereffect::instance(match.engine())->timeRemaining = 0.01f;
    match.Frames(5);
    ASSERT_TRUE(pegfall::timereffect::instance(match.engine())->isfinished);
    match.Feed(eng::InputEvent::Focus(false));
    match.Frames(2);
    EXPECT_FALSE(match.engine().paused());
    EXPECT_FALSE(match.Shown("PausedOverlay"));
}

TEST(Pause, PausesPutIntoAReplayChangeNothingAndFocusEditsAroundTheShotsGainNothing) {
    eng::ScopedLogCapture log;
    const std::optional<MatchReplay> plain = Play(kShots);
    ASSERT_TRUE(plain.has_value());

    // After each shot: fifteen seconds away, back, a moment's look at the
    // "Paused" screen and the tap that resumes.
    const std::string away = std::string(kFrameLine) + "focus lost\n" + "frames 900 0.016666668\n" + kFrameLine +
                             "focus gained\n" + "frames 30 0.016666668\n" + kFrameLine + "touch down 0 100 100\n" +
                             kFrameLine + "touch up 0 100 100\n";
    const std::optional<MatchReplay> paused = Play(InsertAfter(kShots, "touch up", away));
    ASSERT_TRUE(paused.has_value());
    EXPECT_EQ(paused->finalScore, plain->finalScore);
    EXPECT_EQ(paused->end, plain->end);
    EXPECT_EQ(eng::StateHash::ToHex(paused->hash), eng::StateHash::ToHex(plain->hash));
    EXPECT_GT(paused->frames.size(), plain->frames.size());
    // The replay holds the pauses: it verifies as it was played.
    const pegfall::Resimulation again = pegfall::Resimulate(*paused);
    ASSERT_TRUE(again.replay.has_value());
    EXPECT_EQ(again.replay->hash, paused->hash);

    // The edit that once raised the score: focus lost after each release and
    // gained just before the next press, on the frames as they were played.
    std::string edited = InsertAfter(kShots, "touch up", std::string(kFrameLine) + "focus lost\n");
    const std::string press = std::string(kFrameLine) + "touch down 0 270 480\n";
    const size_t second = edited.rfind(press);
    ASSERT_NE(second, std::string::npos);
    edited.insert(second, std::string(kFrameLine) + "focus gained\n");
    // The press after the return only resumes; the match then falls short
    // of its submission within the frames played, or scores no more.
    const std::optional<MatchReplay> forged = Play(edited);
    if (forged) {
        EXPECT_LE(forged->finalScore, plain->finalScore);
    }
}

}  // namespace
