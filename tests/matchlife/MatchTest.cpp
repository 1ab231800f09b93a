// The match object in the real game scene: the progress display, the
// extra-ball pop-up, the ends of a match, and the operations for authored
// controls.

#include <algorithm>

#include "MatchFixture.h"
#include "engine/render/WorldText.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/GameScripts/Peg.h"

namespace matchlife_test {
namespace {

using MatchTest = MatchFixture;

// A pop-up decided now ends 1.9 s later, give or take the frame it lands in.
constexpr float kPopUp = 1.9f;
constexpr float kWithinAFrame = 1.5f * kFrame;

TEST_F(MatchTest, CountsThePegsAtTheEndOfTheFirstFrameAndShowsTheStartingState) {
    Build(4);
    Frames(1);
    EXPECT_GE(Match().totalPegsAtStart, 4);
    EXPECT_EQ(Match().pegsHit, 0);
    // Once when the board manager places the board at the scene start, once
    // at the end of the first frame.
    EXPECT_EQ(Lines("Level started with " + std::to_string(Match().totalPegsAtStart) + " pegs"), 2);
    EXPECT_EQ(Match().scoreText->text, "0");
    EXPECT_EQ(Match().ballCountText->text, "10");
    EXPECT_EQ(Match().progressText->text, "0 / " + std::to_string(Match().totalPegsAtStart));
    EXPECT_EQ(Match().progressSlider->value(), 0.0f);
}

TEST_F(MatchTest, ProgressTextAndSliderFollowTheHits) {
    struct Case {
        bool percentage;
        int pegs;
        int hits;
        const char* text;
        float fraction;
    };
    const Case cases[] = {
        {true, 40, 10, "25%", 0.25f},
        {false, 40, 10, "10 / 40", 0.25f},
        {true, 3, 2, "67%", 2.0f / 3.0f},
        // Hits beyond the count are shown as they are, not clamped.
        {false, 4, 5, "5 / 4", 1.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Build(1);
        Frames(1);
        Match().showPercentage = c.percentage;
        Match().totalPegsAtStart = c.pegs;
        Match().pegsHit = c.hits - 1;
        Match().OnPegHit();
        EXPECT_EQ(Match().progressText->text, c.text);
        // The slider eases to the fraction over 0.3 s (OutQuad: 3/4 of the way at half time).
        Seconds(0.15f);
        // The slider itself holds its value within its range of 0 to 1.
        EXPECT_NEAR(Match().progressSlider->value(), std::min(c.fraction * 0.75f, 1.0f), 0.02f);
        Seconds(0.2f);
        EXPECT_FLOAT_EQ(Match().progressSlider->value(), std::min(c.fraction, 1.0f));
    }
}

TEST_F(MatchTest, ABoardWithNoPegsReadsZeroOfZeroAndTheFirstShotClearsIt) {
    Build(1);
    Frames(1);
    for (pegfall::Peg* peg : test->scene().FindObjectsOfType<pegfall::Peg>()) test->scene().Destroy(&peg->gameObject());
    Frames(1);
    Match().InitializeProgress();
    EXPECT_EQ(Lines("Level started with 0 pegs"), 1);
    EXPECT_EQ(Match().progressText->text, "0 / 0");
    EXPECT_EQ(Match().GetProgressPercentage(), 0.0f);
    Match().CheckLevelCompletion();
    EXPECT_EQ(Lines("Level Completed - All pegs destroyed!"), 1);
    EXPECT_TRUE(Active("GameCompletedOverlay"));
}

TEST_F(MatchTest, EveryExtraBallAwardIsSeenAndThePopUpNeverDrifts) {
    Build();
    Frames(1);
    const eng::Vec2 rest = Rect("ExtraBall").anchoredPosition();
    const eng::Vec3 restScale = Rect("ExtraBall").localScale();
    EXPECT_FALSE(Active("ExtraBall"));

    Match().AddExtraBalls(1);
    Seconds(0.4f);
    Match().AddExtraBalls(1);
    EXPECT_EQ(Match().ballsRemaining, 12);
    EXPECT_EQ(Match().ballCountText->text, "12");
    EXPECT_EQ(Lines("Extra balls awarded! +1 balls. Total: 11"), 1);
    EXPECT_EQ(Lines("Extra balls awarded! +1 balls. Total: 12"), 1);

    // The second award starts again from the authored place: it rests there
    // at full size, and the first award's end does not cut it short.
    Seconds(1.0f);
    EXPECT_TRUE(Active("ExtraBall"));
    EXPECT_FLOAT_EQ(Rect("ExtraBall").anchoredPosition().y, rest.y);
    EXPECT_EQ(Rect("ExtraBall").localScale(), restScale);
    ASSERT_GT(SecondsUntil([&] { return !Active("ExtraBall"); }, 2.0f), 0.0f);

    // An award after the pop-up shrank away is seen at full size again.
    Seconds(1.0f);
    Match().AddExtraBalls(3);
    Seconds(1.0f);
    EXPECT_TRUE(Active("ExtraBall"));
    EXPECT_EQ(Rect("ExtraBall").anchoredPosition(), rest);
    EXPECT_EQ(Rect("ExtraBall").localScale(), restScale);
    EXPECT_EQ(Match().ballsRemaining, 15);
}

TEST_F(MatchTest, BoardClearedStopsTheClockAndEndsAfterTheWinPopUp) {
    Build();
    Seconds(1.0f);
    HitEveryPeg();
    Match().CheckLevelCompletion();
    EXPECT_EQ(Lines("Level Completed - All pegs destroyed!"), 1);
    EXPECT_FALSE(Clock().timerIsRunning);
    EXPECT_TRUE(Active("WinPanel"));
    EXPECT_TRUE(Active("GameCompletedOverlay"));
    EXPECT_EQ(Played("BestScore", "GameManager"), 1);
    const float left = Clock().timeRemaining;

    Seconds(0.4f);
    EXPECT_FLOAT_EQ(Match().WinPanel->alpha, 1.0f);
    const float popUp = SecondsUntil([&] { return Lines("Game Over Animation Complete") > 0; }, 3.0f);
    EXPECT_NEAR(popUp + 0.4f, kPopUp, kWithinAFrame);
    EXPECT_FALSE(Active("GameCompletedOverlay"));
    Seconds(0.3f);
    // The panel fades out but stays active.
    EXPECT_FLOAT_EQ(Match().WinPanel->alpha, 0.0f);
    EXPECT_TRUE(Active("WinPanel"));
    EXPECT_EQ(Clock().timeRemaining, left);
}

TEST_F(MatchTest, OutOfBallsEndsAfterItsPopUpWhileTheClockKeepsCounting) {
    Build();
    Frames(1);
    for (int i = 0; i < 10; ++i) Match().UseBall();
    Match().CheckLevelCompletion();
    EXPECT_EQ(Lines("Level Completed - All pegs destroyed!"), 0);
    EXPECT_TRUE(Active("OutOfBallsOverlay"));
    // Out of balls has a sound of its own, not the clock's time-over phrase.
    EXPECT_EQ(Played("OutOfBalls", "GameManager"), 1);
    EXPECT_EQ(Played("TimeOver", "GameManager"), 0);
    const float before = Clock().timeRemaining;

    const float popUp = SecondsUntil([&] { return Lines("Game Over Animation Complete") > 0; }, 3.0f);
    EXPECT_NEAR(popUp, kPopUp, kWithinAFrame);
    EXPECT_FALSE(Active("OutOfBallsOverlay"));
    EXPECT_LT(Clock().timeRemaining, before - 1.8f);
}

TEST_F(MatchTest, TheLastBallClearingTheBoardEndsAsBoardCleared) {
    Build();
    Frames(1);
    for (int i = 0; i < 9; ++i) Match().UseBall();
    HitEveryPeg();
    Match().UseBall();
    ASSERT_EQ(Match().ballsRemaining, 0);
    Match().CheckLevelCompletion();
    EXPECT_TRUE(Active("GameCompletedOverlay"));
    EXPECT_FALSE(Active("OutOfBallsOverlay"));
    EXPECT_EQ(Played("BestScore", "GameManager"), 1);
    EXPECT_EQ(Played("TimeOver", "GameManager"), 0);
    Seconds(3.0f);
    EXPECT_EQ(Lines("Game Over Animation Complete"), 1);
}

TEST_F(MatchTest, ResetGameGivesTenBallsWhateverTheAuthoredCount) {
    Build(4, [](eng::Scene& scene) { scene.FindObjectOfType<GameManager>()->ballsRemaining = 5; });
    Frames(1);
    EXPECT_EQ(Match().ballCountText->text, "5");
    Match().AddScore(300);
    Match().OnPegHit();
    EXPECT_EQ(Match().scoreText->text, "300");
    Match().ResetGame();
    EXPECT_EQ(Match().currentScore, 0);
    EXPECT_EQ(Match().ballsRemaining, 10);
    EXPECT_EQ(Match().scoreText->text, "0");
    EXPECT_EQ(Match().ballCountText->text, "10");
    EXPECT_EQ(Match().pegsHit, 0);
    // The board's placement and the first frame's count, then the reset.
    EXPECT_EQ(Lines("Level started with " + std::to_string(Match().totalPegsAtStart) + " pegs"), 3);
}

TEST_F(MatchTest, ASecondMatchObjectRemovesItselfAndTheFirstStays) {
    Build();
    Frames(1);
    GameManager* first = &Match();
    eng::GameObject* second = test->scene().CreateGameObject("SecondMatch");
    second->AddComponent<GameManager>();
    Frames(1);
    EXPECT_EQ(&Match(), first);
    EXPECT_EQ(test->scene().FindObjectsOfType<GameManager>().size(), 1u);
}

TEST(BareMatch, WithoutARegistryOrElementsTheMatchKeepsItsValuesAndTheFirstShotEndsItAsCleared) {
    eng::ScopedLogCapture log;
    testing_support::TestEngine test;
    test.Load([](eng::Scene& scene) {
        eng::ConstructionScope construction(scene);
        scene.CreateGameObject("GameManager")->AddComponent<GameManager>();
        scene.CreateGameObject("Timer")->AddComponent<timereffect>()->timerIsRunning = true;
    });
    test.Frames(2);
    GameManager& match = *GameManager::Instance(test.engine);
    EXPECT_EQ(log->Count("PegManager not found in scene!"), 1);
    EXPECT_TRUE(log->Contains("PegManager not found in scene!", eng::LogLevel::Error));
    EXPECT_EQ(log->Count("Level started with 0 pegs"), 0);
    EXPECT_EQ(match.totalPegsAtStart, 0);

    // Without labels, slider or pop-up elements the values are still kept.
    match.AddScore(40);
    match.OnPegHit();
    match.UseBall();
    match.AddExtraBalls(2);
    EXPECT_EQ(match.currentScore, 40);
    EXPECT_EQ(match.pegsHit, 1);
    EXPECT_EQ(match.ballsRemaining, 11);

    // 1 hit >= 0 pegs counted: the board counts as cleared, the clock stops,
    // and the end still completes after the pop-up's length.
    match.CheckLevelCompletion();
    EXPECT_EQ(log->Count("Level Completed - All pegs destroyed!"), 1);
    EXPECT_FALSE(timereffect::instance(test.engine)->timerIsRunning);
    test.Seconds(1.8f);
    EXPECT_EQ(log->Count("Game Over Animation Complete"), 0);
    test.Seconds(0.2f);
    EXPECT_EQ(log->Count("Game Over Animation Complete"), 1);
    EXPECT_EQ(log->Count("PegManager not found in scene!"), 1);
}

}  // namespace
}  // namespace matchlife_test
