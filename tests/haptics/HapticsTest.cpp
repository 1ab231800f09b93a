/*
 * Plays haptic clips through sources in an otherwise empty scene and reads the outcome from the
 * engine's play log, current strength and playing state. The sources share one HapticEngine, which
 * runs a single pattern at a time, so a new pattern cuts the one before. A clip that is played is
 * logged even when the switch holds it back: "passed" tells whether the switch let it through,
 * "felt" whether a device took it. Patterns move on as frames run, so the tests step frames to
 * reach a given moment.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/haptics/HapticSource.h"
#include "engine/haptics/Haptics.h"
#include "support/TestScene.h"

using namespace eng;

namespace {

class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override { t.Load([](Scene&) {}); }

    HapticEngine& haptics() { return t.engine.Service<HapticEngine>(); }
    // The object's name matters, because the log and the warnings name the source by it. A null
    // clip is accepted here and only shows when the source is played.
    HapticSource* AddSource(const char* name, HapticClipPtr clip) {
        auto* source = t.scene().CreateGameObject(name)->AddComponent<HapticSource>();
        source->clip = std::move(clip);
        return source;
    }

    testing_support::TestEngine t;
};

TEST_F(HapticsTest, TheSwitchLetsPulsesThroughOrHoldsThemAllBack) {
    HapticSource* peg = AddSource("Peg", HapticClip::Tap("Tap", 0.4f, 0.05f));
    peg->Play();
    ASSERT_EQ(haptics().playLog().size(), 1u);
    EXPECT_TRUE(haptics().playLog()[0].passed);
    EXPECT_EQ(haptics().playLog()[0].source, "Peg");
    EXPECT_TRUE(peg->isPlaying());
    EXPECT_FLOAT_EQ(haptics().currentStrength(), 0.4f);
    // With frames of 1/60 s, four of them take about 0.067 s, past the 0.05 s of the tap.
    t.Frames(4);
    EXPECT_FALSE(peg->isPlaying());

    Haptics::SetEnabled(t.engine, false);
    peg->Play();
    peg->Play();
    ASSERT_EQ(haptics().playLog().size(), 3u);
    EXPECT_FALSE(haptics().playLog()[1].passed);
    EXPECT_FALSE(haptics().playLog()[2].passed);
    EXPECT_FALSE(haptics().playLog()[2].felt);
    EXPECT_FALSE(haptics().isPlaying());
    EXPECT_EQ(haptics().currentStrength(), 0.0f);

    Haptics::SetEnabled(t.engine, true);
    peg->Play();
    EXPECT_TRUE(haptics().playLog().back().passed);
    EXPECT_TRUE(peg->isPlaying());
}

TEST_F(HapticsTest, APatternRunsPulsesAndPausesOnRealTimeAndSwitchingOffStopsIt) {
    HapticSource* timer = AddSource("Timer", HapticClipSet::Standard().warningMinute);
    timer->Play();
    // 0.08 s on at 0.7, 0.08 s off, 0.08 s on.
    struct Step {
        int frames;
        float strength;
        bool playing;
    };
    // The frames add up from row to row. At 1/60 s each, the checks fall at 0, 0.05, 0.1, 0.167
    // and 0.25 s: twice in the first pulse, in the pause, in the second pulse and after the end at
    // 0.24 s. During the pause the strength is 0 but the source still counts as playing.
    const Step steps[] = {{0, 0.7f, true}, {3, 0.7f, true}, {3, 0.0f, true}, {4, 0.7f, true}, {5, 0.0f, false}};
    for (const Step& s : steps) {
        t.Frames(s.frames);
        EXPECT_FLOAT_EQ(haptics().currentStrength(), s.strength) << t.engine.time.unscaledTime;
        EXPECT_EQ(timer->isPlaying(), s.playing) << t.engine.time.unscaledTime;
    }

    timer->Play();
    Haptics::SetEnabled(t.engine, false);
    t.Frames(1);
    EXPECT_FALSE(haptics().isPlaying());
    // The record keeps the answer given when the pulse was asked for; switching off later does not
    // change it.
    EXPECT_TRUE(haptics().playLog().back().passed);
}

TEST_F(HapticsTest, AReplacedClipPlaysAfterTheFirstAndANewPatternCutsTheOldOne) {
    HapticSource* timer = AddSource("Timer", HapticClipSet::Standard().warningMinute);
    timer->Play();
    // Swapping the clip must not touch the record already made, so the first entry still names the
    // old clip.
    timer->clip = HapticClipSet::Standard().warningThirty;
    timer->Play();
    ASSERT_EQ(haptics().playLog().size(), 2u);
    EXPECT_EQ(haptics().playLog()[0].clipName(), "WarningMinute");
    EXPECT_EQ(haptics().playLog()[1].clipName(), "WarningThirty");
    EXPECT_EQ(haptics().current(), HapticClipSet::Standard().warningThirty.get());
    EXPECT_FLOAT_EQ(haptics().currentStrength(), 0.9f);

    // A source stops only a pattern it started; destroying it stops its own.
    HapticSource* other = AddSource("Other", HapticClipSet::Standard().uiClick);
    other->Stop();
    EXPECT_TRUE(timer->isPlaying());
    t.scene().Destroy(&timer->gameObject());
    t.Frames(1);
    EXPECT_FALSE(haptics().isPlaying());
}

TEST_F(HapticsTest, WithoutADeviceNothingIsFeltButTheLogStillTells) {
    // Headless machines have no rumble device; where one exists it is felt.
    const bool device = haptics().OpenDevice();
    AddSource("Button", HapticClipSet::Standard().uiClick)->Play();
    EXPECT_EQ(haptics().playLog().back().felt, device);
    EXPECT_TRUE(haptics().playLog().back().passed);
    haptics().CloseDevice();
    AddSource("Button2", HapticClipSet::Standard().uiClick)->Play();
    EXPECT_FALSE(haptics().playLog().back().felt);
}

TEST_F(HapticsTest, BadClipsAreRefusedOrClampedAndAMissingClipPlaysNothing) {
    ScopedLogCapture log;
    EXPECT_EQ(HapticClip::Create("Empty", {}), nullptr);
    EXPECT_TRUE(log->Contains("The haptic clip Empty has no pulses", LogLevel::Error));
    // One bad duration refuses the whole clip, and the message counts pulses from 0. Strengths out
    // of range are clamped instead: below, 3 becomes 1 and -1 becomes 0.
    EXPECT_EQ(HapticClip::Create("Zero", {{0.1f, 1.0f}, {0.0f, 1.0f}}), nullptr);
    EXPECT_TRUE(log->Contains("Pulse 1 of the haptic clip Zero lasts 0 s; a pulse lasts more than 0 and at most 5 s",
                              LogLevel::Error));
    EXPECT_EQ(HapticClip::Tap("Long", 1.0f, 6.0f), nullptr);
    HapticClipPtr loud = HapticClip::Create("Loud", {{0.1f, 3.0f}, {0.1f, -1.0f}});
    ASSERT_NE(loud, nullptr);
    EXPECT_EQ(loud->pulses()[0].strength, 1.0f);
    EXPECT_EQ(loud->pulses()[1].strength, 0.0f);
    EXPECT_FLOAT_EQ(loud->length(), 0.2f);
    EXPECT_EQ(loud->PulseAt(0.05f), 0);
    EXPECT_EQ(loud->PulseAt(0.15f), 1);
    // The two pulses of 0.1 s end at 0.2 s; beyond that no pulse is running and the index is -1.
    EXPECT_EQ(loud->PulseAt(0.25f), -1);

    log->Clear();
    AddSource("Nothing", nullptr)->Play();
    EXPECT_TRUE(log->Contains("The haptic source on Nothing was asked to play but has no clip", LogLevel::Warning));
    EXPECT_TRUE(haptics().playLog().empty());

    for (const HapticClipPtr& clip : HapticClipSet::Standard().All()) {
        ASSERT_NE(clip, nullptr);
        EXPECT_LT(clip->length(), 1.5f) << clip->name();
    }
}

}  // namespace
