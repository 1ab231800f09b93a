// The score summary in the real game scene: the breakdown and the final
// score, the staged reveal's timeline, a second ShowScore from an overlapping
// end of the match, the music fade and the ways out of the match.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SummaryFixture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/haptics/HapticSource.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/ScriptInputSource.h"
#include "engine/ui/UiTweens.h"
#include "game/FrameScripts/SummaryMusic.h"
#include "game/FrameScripts/SummarySkip.h"
#include "game/scenes/LobbyScene.h"

namespace {

using summary_test::kFrame;
using summary_test::SummaryFixture;

struct BreakdownCase {
    const char* name;
    float timeLeft;
    int pegScore;
    int balls;
    int base;
    int rounds;
    int time;
    int final;
};

void PrintTo(const BreakdownCase& c, std::ostream* os) { *os << c.name; }

class BreakdownTest : public SummaryFixture, public ::testing::WithParamInterface<BreakdownCase> {};

TEST_P(BreakdownTest, SplitsTheScoreStopsTheClockSavesAndSubmitsAtOnce) {
    const BreakdownCase& c = GetParam();
    Build();
    EndMatchWith(c.timeLeft, c.pegScore, c.balls);
    settings().SetInt("SomethingUnsaved", 1);
    ASSERT_TRUE(clock->timerIsRunning);

    summary->ShowScore();

    EXPECT_FALSE(clock->timerIsRunning);
    EXPECT_EQ(summary->BaseScore, c.base);
    EXPECT_EQ(summary->RoundsScore, c.rounds);
    EXPECT_EQ(summary->TimesScore, c.time);
    EXPECT_EQ(summary->FinalScore, c.final);
    // The explicit save, and the submission before any animation has run.
    EXPECT_FALSE(settings().IsDirty());
    EXPECT_EQ(platform->PendingSubmissions(), 1);
    EXPECT_EQ(sink->Starting("Sending Score to Vyrex is : " + std::to_string(c.final), eng::LogLevel::Info).size(),
              1u);

    // The whole reveal: every line ends on its value, zero lines included.
    t.Seconds(5.5f);
    EXPECT_EQ(summary->basescoretext->text, eng::FormatCount(c.base));
    EXPECT_EQ(summary->roundsscoretext->text, eng::FormatCount(c.rounds));
    EXPECT_EQ(summary->timesscoretext->text, eng::FormatCount(c.time));
    EXPECT_EQ(summary->Finalsscoretext->text, eng::FormatCount(c.final));
    for (const eng::Ref<eng::Text>* label : {&summary->basescoreobject, &summary->basescoretext,
                                             &summary->roundsscoreobject, &summary->roundsscoretext,
                                             &summary->timescoreobject, &summary->timesscoretext})
        EXPECT_EQ((*label)->alpha(), 1.0f) << (*label)->gameObject().name;
    // The clock stays stopped: nothing more is counted after the summary opened.
    EXPECT_FLOAT_EQ(clock->timeRemaining, c.timeLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, BreakdownTest,
    ::testing::Values(BreakdownCase{"TheExample", 12.3f, 450, 2, 450, 200, 120, 770},
                      BreakdownCase{"WholeSecondsOnly", 12.9f, 450, 2, 450, 200, 120, 770},
                      BreakdownCase{"TimeOutHasNoTimeBonus", 0.0f, 300, 3, 300, 300, 0, 600},
                      BreakdownCase{"BallsGoneHaveNoRoundsBonus", 45.5f, 1000, 0, 1000, 0, 450, 1450},
                      BreakdownCase{"NothingScored", 0.0f, 0, 0, 0, 0, 0, 0},
                      BreakdownCase{"AClockAFramePastZeroIsWorthNothing", -0.016f, 80, 1, 80, 100, 0, 180}),
    [](const ::testing::TestParamInfo<BreakdownCase>& info) { return std::string(info.param.name); });

// One thing the reveal does, the instant it is due after ShowScore, and how
// to see that it has begun.
struct Beat {
    const char* what;
    double at;
    std::function<bool()> begun;
    double seen = -1.0;
};

TEST_F(SummaryFixture, TheRevealKeepsItsTimeline) {
    Build();
    EndMatchWith(12.3f, 450, 2);
    pegfall::ScoreScreen& s = *summary;
    const auto scaleOf = [](eng::Transform& transform) { return transform.localScale().x; };
    std::vector<Beat> beats = {
        {"panel pops", 0.0, [&] { return scaleOf(s.scorepanel->transform) > 0.0f; }},
        {"summary fades in", 0.0, [&] { return s.scorescreencanvas->alpha > 0.0f && s.FakeBGCanvas->alpha > 0.0f; }},
        {"base line rises", 0.4, [&] { return s.basescoreobject->alpha() > 0.0f && s.basescoretext->alpha() > 0.0f; }},
        {"rounds line rises", 0.7, [&] { return s.roundsscoreobject->alpha() > 0.0f; }},
        {"base value counts", 0.8, [&] { return s.basescoretext->text != "0"; }},
        {"time line rises", 1.0, [&] { return s.timescoreobject->alpha() > 0.0f; }},
        {"rounds value counts", 1.1, [&] { return s.roundsscoretext->text != "0"; }},
        {"time value counts", 1.4, [&] { return s.timesscoretext->text != "0"; }},
        {"final block pops", 1.8, [&] { return scaleOf(s.finaltextcanvas->transform()) > 0.0f; }},
        {"final value counts", 2.2, [&] { return s.Finalsscoretext->text != "0"; }},
        {"counter pulse", 2.2, [&] { return s.increasehaptic->isPlaying(); }},
        {"final value grows", 3.6, [&] { return scaleOf(s.Finalsscoretext->transform()) > 1.0f; }},
        {"best blocks pop", 4.0, [&] { return scaleOf(s.besttoday->transform) > 0.0f; }},
        {"all-time block pops", 4.1, [&] { return scaleOf(s.bestalltime->transform) > 0.0f; }},
        {"best scores count", 4.5, [&] { return s.BestDailyscoretext->text != "0"; }},
        {"submit button grows", 4.5, [&] { return scaleOf(s.SubmitButton->transform()) > 0.0f; }},
        {"submit button fades in", 4.6, [&] { return s.SubmitButton->alpha > 0.0f; }},
        {"submit button shown", 5.0, [&] { return s.SubmitButton->alpha >= 1.0f; }},
    };
    // Nothing of the reveal shows before it opens.
    for (const Beat& beat : beats) EXPECT_FALSE(beat.begun()) << beat.what;

    const double opened = Now();
    const double openedReal = t.engine.time.unscaledTime;
    summary->ShowScore();
    double shrinkingSince = -1.0;
    float lastFinalScale = 0.0f;
    while (Now() - opened < 5.5) {
        t.Frames(1);
        const double at = Now() - opened;
        for (Beat& beat : beats)
            if (beat.seen < 0.0 && beat.begun()) beat.seen = at;
        const float finalScale = scaleOf(s.Finalsscoretext->transform());
        if (shrinkingSince < 0.0 && finalScale < lastFinalScale) shrinkingSince = at;
        lastFinalScale = finalScale;
    }
    // Each beat within a frame of its instant.
    for (const Beat& beat : beats) EXPECT_NEAR(beat.seen, beat.at, kFrame * 1.01) << beat.what;
    EXPECT_NEAR(shrinkingSince, 4.0, kFrame * 1.01) << "final value shrinks back";

    // The summary's sounds and pulses, each at its instant.
    struct Cue {
        std::string clip;
        double at;
    };
    const auto heard = [&](const std::vector<Cue>& expected, const std::vector<Cue>& played, const char* what) {
        ASSERT_EQ(played.size(), expected.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(played[i].clip, expected[i].clip) << what << " " << i;
            EXPECT_NEAR(played[i].at, expected[i].at, kFrame * 1.01) << what << " " << expected[i].clip;
        }
    };
    std::vector<Cue> sounds;
    for (const eng::AudioPlayRecord& r : t.engine.Service<eng::AudioEngine>().playLog())
        if (r.source == "ScoreSummaryAudio") sounds.push_back({std::string(r.clipName()), r.time - openedReal});
    heard({{"SummaryOpen", 0.0}, {"ScoreLine", 0.4}, {"ScoreLine", 0.7}, {"ScoreLine", 1.0}, {"CountTick", 2.2},
           {"Reveal", 3.6}, {"ScoreLine", 4.5}, {"ScoreLine", 4.5}},
          sounds, "sound");
    std::vector<Cue> pulses;
    for (const eng::HapticPlayRecord& r : t.engine.Service<eng::HapticEngine>().playLog())
        if (r.source == "ScoreSummaryAudio") pulses.push_back({std::string(r.clipName()), r.time - openedReal});
    heard({{"ScoreLine", 0.4}, {"ScoreLine", 0.7}, {"ScoreLine", 1.0}, {"CountUp", 2.2}, {"ScoreLine", 4.0}}, pulses,
          "pulse");

    // And where it all ends.
    EXPECT_EQ(s.Finalsscoretext->text, "770");
    EXPECT_EQ(scaleOf(s.Finalsscoretext->transform()), 1.0f);
    EXPECT_EQ(s.basescoreobject->transform().localPosition().y, s.Basescoretargetpos.y);
    EXPECT_EQ(s.timesscoretext->transform().localPosition().y, s.timescoretexttargetpos.y);
    EXPECT_EQ(s.bestalltime->transform.localScale().x, 1.0f);
}

TEST_F(SummaryFixture, TheFinalScoreIsGroupedTheCulturesWay) {
    eng::ScopedCulture german("de-DE");
    Build();
    EndMatchWith(100.5f, 11345, 0);
    summary->ShowScore();
    t.Seconds(4.0f);
    EXPECT_EQ(summary->FinalScore, 12345);
    EXPECT_EQ(summary->Finalsscoretext->text, "12.345");
    EXPECT_EQ(summary->basescoretext->text, "11.345");
    EXPECT_EQ(summary->timesscoretext->text, "1.000");
    // What goes to the platform is never in the player's culture.
    EXPECT_EQ(sink->Starting("Sending Score to Vyrex is : 12345", eng::LogLevel::Info).size(), 1u);
}

TEST_F(SummaryFixture, ASecondShowScoreLeavesTheFirstInCharge) {
    Build();
    EndMatchWith(12.3f, 450, 2);
    summary->ShowScore();
    t.Seconds(1.0f);
    EndMatchWith(0.0f, 999, 9);
    summary->ShowScore();
    t.Seconds(5.0f);

    EXPECT_EQ(summary->FinalScore, 770);
    EXPECT_EQ(summary->Finalsscoretext->text, "770");
    EXPECT_EQ(sink->Starting("ShowScore called again", eng::LogLevel::Info).size(), 1u);
    EXPECT_EQ(sink->Starting("Sending Score to Vyrex is : ", eng::LogLevel::Info).size(), 1u);
    EXPECT_EQ(platform->SubmissionsMade(), 1);
}

// Two ends of one match that overlap: the first decides, one summary opens
// and one score is submitted; the second starts nothing.
struct Overlap {
    const char* name;
    // Time on the clock when the match is set up.
    float clockLeft;
    // When the last ball leaves play (the match object then finds no balls left).
    float lastBallAt;
    double firstAt;
    // Whether the clock's time-out was the end decided first.
    bool timedOut;
};

void PrintTo(const Overlap& c, std::ostream* os) { *os << c.name; }

class OverlapTest : public SummaryFixture, public ::testing::WithParamInterface<Overlap> {};

TEST_P(OverlapTest, OneSummaryOneSubmission) {
    const Overlap& c = GetParam();
    Build();
    EndMatchWith(c.clockLeft, 450, 1);
    // Pegs are left on the board, so no shot clears it.
    match->totalPegsAtStart = 5;
    const double begun = Now();
    t.Seconds(c.lastBallAt);
    match->ballsRemaining = 0;
    match->CheckLevelCompletion();
    t.Seconds(4.0f);

    // The second end starts nothing: no time-over pop-up after the out-of-balls one.
    EXPECT_EQ(sink->Starting("Time has run out!", eng::LogLevel::Info).size(), c.timedOut ? 1u : 0u);
    const auto sent = sink->Starting("Sending Score to Vyrex is : ", eng::LogLevel::Info);
    const auto again = sink->Starting("ShowScore called again", eng::LogLevel::Info);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(again.size(), 0u);
    // Within a few frames: the clock notices its end on the frame after it reaches 0.
    EXPECT_NEAR(sent[0].time - begun, c.firstAt, 3 * kFrame);
    // Both ends come after the time ran out or with it stopped: no time bonus.
    EXPECT_EQ(summary->FinalScore, 450);
    EXPECT_EQ(platform->SubmissionsMade(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, OverlapTest,
    ::testing::Values(Overlap{"TheClockRunsOutDuringTheOutOfBallsPopUp", 1.0f, 0.0f, 1.9, false},
                      Overlap{"TheLastBallLeavesDuringTheTimeOverPopUp", 0.5f, 1.0f, 2.4, true}),
    [](const ::testing::TestParamInfo<Overlap>& info) { return std::string(info.param.name); });

// The reveal's skip and the summary's music have nothing to do while the
// match plays: they stay out of the frame's update pass until the summary
// opens, then the music starts within the frame and the skip listens.
TEST_F(SummaryFixture, TheSkipAndTheSummaryMusicWaitOutsideTheUpdatePassUntilTheSummaryOpens) {
    Build();
    auto* skip = summary->gameObject().GetComponent<pegfall::SummarySkip>();
    auto* mood = summary->gameObject().GetComponent<pegfall::SummaryMusic>();
    ASSERT_NE(skip, nullptr);
    ASSERT_NE(mood, nullptr);
    ASSERT_NE(mood->music.Get(), nullptr);
    t.Seconds(1.0f);
    EXPECT_FALSE(skip->updating());
    EXPECT_FALSE(mood->updating());
    EXPECT_FALSE(mood->music->isPlaying());

    EndMatchWith(30.0f, 500, 2);
    summary->ShowScore();
    EXPECT_TRUE(skip->updating());
    EXPECT_TRUE(mood->updating());
    t.Frames(1);
    EXPECT_TRUE(mood->music->isPlaying());
    // The music is started once; the skip keeps listening for a tap.
    EXPECT_FALSE(mood->enabled());
    EXPECT_TRUE(skip->updating());
}

TEST_F(SummaryFixture, TheMusicFadeMarksTheMatchDone) {
    Build();
    ASSERT_NE(bgmusic, nullptr);
    bgmusic->SetVolume(0.9f);
    summary->FadeBGmusic();
    EXPECT_TRUE(clock->isgamedone);
    t.Seconds(0.5f);
    EXPECT_NEAR(bgmusic->volume(), 0.06f, 1e-5f);
}

TEST_F(SummaryFixture, TheAuthoredRevealsOfTheSubmitButton) {
    Build();
    summary->ChestIncrease();
    t.Seconds(0.5f);
    EXPECT_EQ(summary->SubmitButton->alpha, 1.0f);

    summary->SubmitButton->alpha = 0.0f;
    summary->SubmitButton->transform().SetLocalScale({0.0f, 0.0f, 0.0f});
    summary->delayedAnimCompleted();
    t.Seconds(3.4f);
    EXPECT_EQ(summary->SubmitButton->transform().localScale().x, 0.0f);
    t.Seconds(0.6f);
    EXPECT_EQ(summary->SubmitButton->transform().localScale().x, 1.0f);
}

TEST_F(SummaryFixture, BackToTheLobbyStopsTheMusic) {
    t.engine.scenes.Register(game::SceneNames::Lobby, game::SceneIndices::Lobby, pegfall::BuildLobbyScene);
    Build();
    ASSERT_TRUE(bgmusic->isPlaying());
    summary->ReturnToVyrexUI();
    EXPECT_FALSE(bgmusic->isPlaying());
    ASSERT_TRUE(t.engine.RunUntil([this] { return t.scene().name() == game::SceneNames::Lobby; }, 10, kFrame));
    EXPECT_FALSE(platform->InMatch());
}

TEST_F(SummaryFixture, OnToTheProgressionSceneAtBuildIndexTwo) {
    Build();
    summary->LoadSceneProgression();
    ASSERT_TRUE(t.engine.RunUntil([this] { return t.scene().buildIndex() == 2; }, 10, kFrame));
    EXPECT_EQ(t.scene().name(), game::SceneNames::Progression);
}

// The platform answers on a later frame; by then the summary may be gone.
TEST_F(SummaryFixture, AnAnswerAfterTheSceneIsLeftReachesNoOne) {
    Build();
    EndMatchWith(12.3f, 450, 2);
    summary->ShowScore();
    t.engine.scenes.LoadSceneNow(game::SceneNames::Progression);
    t.Frames(3);
    EXPECT_EQ(platform->SubmissionsMade(), 1);
    EXPECT_TRUE(sink->Starting("Success", eng::LogLevel::Info).empty());
    EXPECT_TRUE(sink->Starting("Fail: ", eng::LogLevel::Warning).empty());
}

}  // namespace

namespace {

// A summary built without its objects, in a scene with no match: every gap is
// named once, and the summary still submits what it has instead of failing.
TEST(UnwiredSummary, NamesWhatIsMissingAndStillSubmits) {
    eng::ScopedCulture culture("en-US");
    testing_support::TestEngine t;
    pegfall::LocalPlatformDef def;
    def.dataFolder = t.dataFolder.path;
    pegfall::LocalPlatform& platform = pegfall::LocalPlatform::Install(t.engine, def);
    eng::ScopedLogCapture log;
    pegfall::ScoreScreen* summary = nullptr;
    t.Load([&](eng::Scene& scene) { summary = scene.CreateGameObject("Bare")->AddComponent<pegfall::ScoreScreen>(); });
    t.Frames(1);
    EXPECT_EQ(log->Count("ScoreScreen: the reference scorepanel is not set; the steps that use it are skipped"), 1);
    EXPECT_EQ(log->Count("ScoreScreen: the reference SubmitButton is not set; the steps that use it are skipped"), 1);

    summary->ShowScore();
    t.Seconds(6.0f);
    EXPECT_TRUE(log->Contains("ScoreScreen: there is no match clock; the time bonus is 0", eng::LogLevel::Error));
    EXPECT_EQ(summary->FinalScore, 0);
    EXPECT_EQ(platform.SubmissionsMade(), 1);
    EXPECT_TRUE(log->Contains("Success", eng::LogLevel::Info));
}

}  // namespace

// A tap during the reveal skips to its final figures; the submission, made as
// the summary opens, and the lines the summary logs stay as they are.
struct SkipCase {
    const char* name;
    // Seconds after the summary opens that the player taps (< 0: no tap).
    double tapAt;
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class SkipTest : public SummaryFixture, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipTest, ATapShowsTheFinalFiguresAndLeavesTheSubmissionAndTheLogAlone) {
    const SkipCase& c = GetParam();
    Build();
    EndMatchWith(12.3f, 450, 2);
    if (c.tapAt >= 0.0) {
        // The tap, as the player's input: a touch that goes down and up.
        const int frames = static_cast<int>(c.tapAt / kFrame);
        const std::string script = "pegfall-input 1\nframes " + std::to_string(frames + 1) +
                                   " 0.016666668\ntouch down 0 270 450\nframe 0.016666668\ntouch up 0 270 450\n";
        const eng::InputScriptReadResult read = eng::ParseInputScript(script);
        ASSERT_TRUE(read.ok) << read.error.ToString();
        t.engine.Service<eng::Input>().SetSource(std::make_unique<eng::ScriptInputSource>(read.script));
    }
    const size_t before = sink->entries.size();
    summary->ShowScore();
    const double opened = Now();
    bool figuresShown = false;
    double shownAt = -1.0;
    while (Now() - opened < 5.5) {
        t.Frames(1);
        if (!figuresShown && summary->Finalsscoretext->text == "770" && summary->SubmitButton->alpha >= 1.0f) {
            figuresShown = true;
            shownAt = Now() - opened;
        }
    }
    ASSERT_TRUE(figuresShown);
    if (c.tapAt >= 0.0) {
        EXPECT_TRUE(summary->revealSkipped);
        // Within a few frames of the tap, not at the end of the reveal.
        EXPECT_LT(shownAt, c.tapAt + 6 * kFrame) << "the figures waited for the reveal";
    } else {
        EXPECT_FALSE(summary->revealSkipped);
        EXPECT_GT(shownAt, 4.9);
    }
    // The final state is the reveal's own, skipped or not.
    EXPECT_EQ(summary->basescoretext->text, "450");
    EXPECT_EQ(summary->roundsscoretext->text, "200");
    EXPECT_EQ(summary->timesscoretext->text, "120");
    EXPECT_EQ(summary->Finalsscoretext->transform().localScale().x, 1.0f);
    EXPECT_EQ(summary->bestalltime->transform.localScale().x, 1.0f);
    EXPECT_EQ(summary->timesscoretext->transform().localPosition().y, summary->timescoretexttargetpos.y);
    EXPECT_EQ(sink->Starting("Sending Score to Vyrex is : 770", eng::LogLevel::Info).size(), 1u);
    // The same lines in the same order (the board's own elements, which log
    // as they start, are the board's and not the summary's).
    std::vector<std::string> lines;
    for (size_t i = before; i < sink->entries.size(); ++i)
        if (sink->entries[i].text.rfind("Started ", 0) != 0) lines.push_back(sink->entries[i].text);
    const std::vector<std::string> expected = {
        "Sending Score to Vyrex is : 770",
        "The local platform recorded the score 770 for match 1",
        "Success",
        "The replay of match 1 ended",
    };
    EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(Taps, SkipTest,
                         ::testing::Values(SkipCase{"NoTap", -1.0}, SkipCase{"AtOnce", 0.1},
                                           SkipCase{"DuringTheCount", 2.5}, SkipCase{"AtTheBestScores", 4.2}),
                         [](const ::testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });
