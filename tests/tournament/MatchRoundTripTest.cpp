// A whole match as a player goes through it, on every real scene of the game
// and the local platform over a records file in a fresh folder: from the
// lobby a tap starts a match on a new seed, the cannon is fired by touch
// drags until the balls run out, the summary opens and submits, its button
// leads back to the lobby, and the lobby's history shows the match. Every
// press is a touch fed to the input service on a 1080 x 1920 screen.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/storage/StoredSettings.h"
#include "engine/text/Culture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/FrameScripts/ScoreScreen.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/CannonControllerMobile.h"
#include "game/GameScripts/GameManager.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/Scenes.h"
#include "game/tournament/LobbyScreen.h"
#include "game/tournament/LocalPlatform.h"
#include "game/tournament/MatchSeed.h"
#include "game/tournament/TournamentService.h"
#include "support/TempFolder.h"

namespace {

using pegfall::CannonControllerMobile;
using pegfall::GameManager;
using pegfall::LobbyScreen;
using pegfall::ScoreScreen;

constexpr float kFrame = 1.0f / 60.0f;
constexpr eng::Vec2 kScreen{1080.0f, 1920.0f};
// The middle of the screen is play field, clear of the HUD.
constexpr eng::Vec2 kPlayField{540.0f, 900.0f};
constexpr uint64_t kSeeds[] = {0x0F8CCB1FE3B3EE2Full, 0x813DAF73C76A7864ull};

class MatchRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::StoredSettings::Install(engine, folder.path);
        engine.Service<eng::Renderer>().SetBackend(std::make_unique<eng::NullRenderBackend>(kScreen));
        pegfall::LocalPlatformDef def;
        def.dataFolder = folder.path;
        // Two fixed boards, so the run is the same every time: one open
        // field with hoop awards, one dense board where balls get stuck.
        def.newSeed = [next = 0]() mutable { return kSeeds[next++ % 2]; };
        platform = &pegfall::LocalPlatform::Install(engine, def);
        pegfall::RegisterScenes(engine.scenes);
        engine.scenes.LoadSceneNow(game::SceneNames::StartMenu);
        Frames(1);
    }

    std::string ActiveScene() { return engine.activeScene() ? engine.activeScene()->name() : ""; }
    void Frames(int count) { engine.RunFrames(count, kFrame); }
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        return engine.RunUntil(done, static_cast<int>(seconds / kFrame) + 1, kFrame);
    }

    void Touch(eng::InputEventType type, eng::Vec2 at) {
        engine.Service<eng::Input>().Feed(eng::InputEvent::Touch(type, 0, at));
        Frames(1);
    }
    // A finger down and up on the centre of the named control.
    void Tap(const std::string& name) {
        eng::GameObject* object = engine.activeScene()->Find(name);
        // The platform's own screens live in the persistent scene.
        if (!object) object = engine.scenes.persistentScene().Find(name);
        ASSERT_NE(object, nullptr) << name;
        const eng::RectF rect = object->GetComponent<eng::RectTransform>()->ScreenRect();
        const eng::Vec2 centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
        Touch(eng::InputEventType::TouchDown, centre);
        Touch(eng::InputEventType::TouchUp, centre);
    }
    // A sideways drag in the play field and a release: one shot.
    void Shoot(float dx) {
        Touch(eng::InputEventType::TouchDown, kPlayField);
        for (int i = 1; i <= 4; ++i)
            Touch(eng::InputEventType::TouchMove, {kPlayField.x + dx * static_cast<float>(i) / 4.0f, kPlayField.y});
        Touch(eng::InputEventType::TouchUp, {kPlayField.x + dx, kPlayField.y});
    }

    // Plays one match from the lobby to the lobby; returns its seed and final score.
    void PlayOneMatch(uint64_t* seed, int* finalScore) {
        ASSERT_EQ(ActiveScene(), game::SceneNames::Lobby);
        Tap("NewMatch");
        ASSERT_TRUE(RunUntil([&] { return ActiveScene() == game::SceneNames::Game; }, 2.0f));
        ASSERT_TRUE(platform->InMatch());
        ASSERT_TRUE(platform->CurrentMatch()->seed.has_value());
        *seed = *platform->CurrentMatch()->seed;
        Frames(2);

        GameManager* match = GameManager::Instance(engine);
        ASSERT_NE(match, nullptr);
        ASSERT_TRUE(pegfall::timereffect::instance(engine)->timerIsRunning);
        eng::Ref<CannonControllerMobile> cannon = engine.activeScene()->FindObjectOfType<CannonControllerMobile>();
        ASSERT_TRUE(cannon);
        ScoreScreen* summary = engine.activeScene()->FindObjectOfType<ScoreScreen>();
        ASSERT_NE(summary, nullptr);
        // Shots fanned across the board, each fired once the cannon is armed,
        // until the balls (with any the hoop gave) run out or the clock does.
        const float aims[] = {-60.0f, 40.0f, -20.0f, 90.0f, 10.0f, -110.0f, 70.0f, -40.0f, 20.0f, -80.0f};
        for (int shot = 0; shot < 40 && match->ballsRemaining > 0 && !summary->scoreShown; ++shot) {
            SCOPED_TRACE(shot);
            ASSERT_TRUE(RunUntil([&] { return cannon->CanShoot() || summary->scoreShown; }, 10.0f));
            if (summary->scoreShown) break;
            Shoot(aims[shot % 10]);
            ASSERT_NE(engine.activeScene()->FindWithTag("Ball"), nullptr);
            // The ball leaves play.
            ASSERT_TRUE(RunUntil([&] { return engine.activeScene()->FindWithTag("Ball") == nullptr; }, 25.0f));
        }

        ASSERT_TRUE(RunUntil([&] { return summary->scoreShown; }, 5.0f));
        // The peg score, 100 a ball left and 10 a whole second left.
        EXPECT_GT(match->currentScore, 0);
        EXPECT_EQ(summary->FinalScore, match->currentScore + summary->RoundsScore + summary->TimesScore);
        *finalScore = summary->FinalScore;

        // The submission lands (after the failures the platform was told to
        // make, each shown on its results screen) and the reveal ends with the
        // button usable.
        ASSERT_TRUE(RunUntil([&] { return summary->SubmitButton->interactable; }, 10.0f));
        EXPECT_EQ(platform->Results().displays, platform->Faults().failFirst);
        if (platform->Results().visible) Tap("Close");
        EXPECT_FALSE(platform->Results().visible);
        ASSERT_TRUE(RunUntil([&] { return summary->SubmitButton->alpha >= 1.0f; }, 10.0f));
        EXPECT_FALSE(platform->InMatch());
        Tap("SubmitButton");
        ASSERT_TRUE(RunUntil([&] { return ActiveScene() == game::SceneNames::Lobby; }, 2.0f));
        Frames(1);
    }

    eng::ScopedLogCapture log;
    // Dates and numbers shown here do not depend on the machine's locale.
    eng::ScopedCulture culture{"en-US"};
    testing_support::TempFolder folder;
    eng::Engine engine;
    pegfall::LocalPlatform* platform = nullptr;
};

TEST_F(MatchRoundTripTest, TwoMatchesFromTheLobbyEndInTheSummaryAndTheHistoryShowsBothScores) {
    pegfall::TournamentService::LaunchLobby();
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == game::SceneNames::Lobby; }, 2.0f));

    uint64_t firstSeed = 0;
    int firstScore = 0;
    PlayOneMatch(&firstSeed, &firstScore);
    if (HasFatalFailure()) return;
    uint64_t secondSeed = 0;
    int secondScore = 0;
    PlayOneMatch(&secondSeed, &secondScore);
    if (HasFatalFailure()) return;
    // Each new match is drawn on the next seed of the platform.
    EXPECT_EQ(firstSeed, kSeeds[0]);
    EXPECT_EQ(secondSeed, kSeeds[1]);

    LobbyScreen* screen = engine.activeScene()->FindObjectOfType<LobbyScreen>();
    ASSERT_NE(screen, nullptr);
    ASSERT_GE(screen->rows.size(), 3u);
    // The newest first, each with its seed, its score and the submission's state.
    const struct {
        uint64_t seed;
        int score;
    } expected[] = {{secondSeed, secondScore}, {firstSeed, firstScore}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const LobbyScreen::RowView& row = screen->rows[i];
        ASSERT_TRUE(row.root && row.root->activeSelf());
        EXPECT_EQ(row.seed->text, pegfall::MatchSeed::Format(expected[i].seed));
        EXPECT_EQ(row.score->text, eng::FormatCount(expected[i].score));
        EXPECT_EQ(row.state->text, "Submitted");
    }
    EXPECT_FALSE(screen->rows[2].root->activeSelf());
    // Nothing on the way was missing or went wrong.
    for (const eng::LogLine& line : log->lines) EXPECT_EQ(line.level, eng::LogLevel::Info) << line.text;
}

TEST_F(MatchRoundTripTest, ScoresThatFailToLandAreRetriedUntilTheHistoryShowsThemSubmitted) {
    platform->SetFaults({2, 0.0f, 1});
    pegfall::TournamentService::LaunchLobby();
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == game::SceneNames::Lobby; }, 2.0f));
    uint64_t seed = 0;
    int score = 0;
    PlayOneMatch(&seed, &score);
    if (HasFatalFailure()) return;
    EXPECT_EQ(platform->SubmissionsMade(), 3);

    LobbyScreen* screen = engine.activeScene()->FindObjectOfType<LobbyScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->rows[0].seed->text, pegfall::MatchSeed::Format(seed));
    EXPECT_EQ(screen->rows[0].score->text, eng::FormatCount(score));
    EXPECT_EQ(screen->rows[0].state->text, "Submitted");
    EXPECT_FALSE(screen->rows[1].root->activeSelf());
}

}  // namespace
