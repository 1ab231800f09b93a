/*
 * Checks how mixer levels in decibels become gains. The first test covers the two conversion
 * functions alone; the others build a standard mixer, set its exposed parameters by name and read
 * the outcome through GetFloat or a group's Gain. A gain comes from the group's own level and
 * those of its parents, with -80 dB as the floor that counts as zero. Tests that look at log lines
 * open their capture before they touch the mixer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

using namespace eng;

namespace {

TEST(Decibels, SliderValuesMapToTheirLevelsAndZeroIsSilence) {
    struct Case {
        float linear;
        float decibels;
    };
    const Case cases[] = {{1.0f, 0.0f}, {0.5f, -6.0206f}, {0.1f, -20.0f}, {0.01f, -40.0f}, {0.0001f, -80.0f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(LinearToDecibels(c.linear), c.decibels, 1e-3f) << c.linear;
        // The last row goes one way only: 0.0001 gives -80 dB, but -80 dB already counts as
        // silence and comes back as 0.
        if (c.decibels > kSilenceDecibels) {
            EXPECT_NEAR(DecibelsToLinear(c.decibels), c.linear, 1e-5f) << c.decibels;
        }
    }
    // 20 × log10(0) is -infinity: it must read as the mixer's silence.
    EXPECT_EQ(LinearToDecibels(0.0f), kSilenceDecibels);
    // The logarithm of a negative number is NaN, so this input needs the same silent answer as
    // zero.
    EXPECT_EQ(LinearToDecibels(-1.0f), kSilenceDecibels);
    EXPECT_EQ(DecibelsToLinear(-std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ(DecibelsToLinear(-80.0f), 0.0f);
    EXPECT_EQ(DecibelsToLinear(-200.0f), 0.0f);
    // The cut is at -80 dB itself: a tenth above it the plain formula still holds, 10^(-79.9 / 20)
    // = 1.0116e-4.
    EXPECT_GT(DecibelsToLinear(-79.9f), 0.0f);
    EXPECT_NEAR(DecibelsToLinear(-79.9f), 1.0116e-4f, 1e-7f);
}

TEST(AudioMixer, ExposedParametersReadBackWhatWasSetWithinTheRange) {
    ScopedLogCapture log;
    auto mixer = AudioMixer::CreateStandard();
    // Starts away from 0, so the 0 checked below must have been written by GetFloat.
    float value = 123.0f;
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", value));
    EXPECT_EQ(value, 0.0f);

    EXPECT_TRUE(mixer->SetFloat("MusicVolume", 20.0f * std::log10(0.5f)));
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", value));
    EXPECT_NEAR(value, -6.0206f, 1e-4f);
    EXPECT_NEAR(mixer->FindGroup("Music")->Gain(), 0.5f, 1e-6f);
    // The other groups are untouched.
    EXPECT_EQ(mixer->FindGroup("SFX")->Gain(), 1.0f);

    // A slider at 0 gives -infinity: stored as -80 dB, silence.
    EXPECT_TRUE(mixer->SetFloat("SFXVolume", 20.0f * std::log10(0.0f)));
    ASSERT_TRUE(mixer->GetFloat("SFXVolume", value));
    EXPECT_EQ(value, kSilenceDecibels);
    EXPECT_EQ(mixer->FindGroup("SFX")->Gain(), 0.0f);

    // A level above the range is clamped, not refused: SetFloat returns true and nothing is
    // logged.
    EXPECT_TRUE(mixer->SetFloat("SFXVolume", 35.0f));
    ASSERT_TRUE(mixer->GetFloat("SFXVolume", value));
    EXPECT_EQ(value, kMaxDecibels);
    EXPECT_TRUE(log->lines.empty());
}

TEST(AudioMixer, BadNamesAndNaNAreRefusedAndChangeNothing) {
    ScopedLogCapture log;
    auto mixer = AudioMixer::CreateStandard();
    ASSERT_TRUE(mixer->SetFloat("MusicVolume", -12.0f));

    // Unlike -infinity, NaN cannot be clamped to an end of the range, so the call fails and the
    // old level stays.
    EXPECT_FALSE(mixer->SetFloat("MusicVolume", std::nanf("")));
    EXPECT_TRUE(log->Contains("The mixer parameter MusicVolume was given NaN dB; it stays at -12 dB", LogLevel::Error));
    EXPECT_FALSE(mixer->SetFloat("Musicvolume", 0.0f));
    EXPECT_TRUE(log->Contains("The mixer Mixer has no exposed parameter Musicvolume", LogLevel::Error));

    float value = 7.0f;
    EXPECT_FALSE(mixer->GetFloat("Nope", value));
    EXPECT_EQ(value, 7.0f);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", value));
    EXPECT_EQ(value, -12.0f);

    EXPECT_EQ(mixer->AddGroup("Voices", "Nowhere"), nullptr);
    // The parameter name is already taken here; in the next call it is the group that does not
    // exist.
    EXPECT_FALSE(mixer->ExposeVolume("MusicVolume", "SFX"));
    EXPECT_FALSE(mixer->ExposeVolume("X", "Nowhere"));
}

TEST(AudioMixer, GroupLevelsAddUpTheTreeAndAnySilentGroupSilencesItsChildren) {
    auto mixer = AudioMixer::CreateStandard();
    ASSERT_TRUE(mixer->SetFloat("MasterVolume", -6.0206f));
    ASSERT_TRUE(mixer->SetFloat("SFXVolume", -6.0206f));
    // Two levels of -6.0206 dB add to -12.0412 dB, a gain of 0.25.
    EXPECT_NEAR(mixer->FindGroup("SFX")->Gain(), 0.25f, 1e-5f);
    // UI sits under SFX: the effects level covers clicks.
    EXPECT_NEAR(mixer->FindGroup("UI")->Gain(), 0.25f, 1e-5f);
    EXPECT_NEAR(mixer->FindGroup("Music")->Gain(), 0.5f, 1e-5f);

    // -50 dB and -40 dB add to -90 dB: below the silence line, so silent.
    ASSERT_TRUE(mixer->SetFloat("MasterVolume", -50.0f));
    ASSERT_TRUE(mixer->SetFloat("SFXVolume", -40.0f));
    EXPECT_EQ(mixer->FindGroup("UI")->Gain(), 0.0f);
    EXPECT_GT(mixer->FindGroup("Music")->Gain(), 0.0f);

    ASSERT_TRUE(mixer->SetFloat("MasterVolume", -80.0f));
    for (const AudioMixerGroupPtr& g : mixer->groups()) EXPECT_EQ(g->Gain(), 0.0f) << g->name();
}

TEST(AudioMixer, AGroupPointerKeepsItsMixerAlive) {
    AudioMixerGroupPtr sfx;
    {
        auto mixer = AudioMixer::CreateStandard("Temporary");
        mixer->SetFloat("MasterVolume", -6.0206f);
        sfx = mixer->FindGroup("SFX");
    }
    // The mixer's last owner is gone; the group still walks its parents.
    EXPECT_EQ(sfx->mixer().name(), "Temporary");
    EXPECT_NEAR(sfx->Gain(), 0.5f, 1e-5f);
    // Adding a name that exists returns the existing group instead of a second one.
    EXPECT_EQ(sfx->mixer().AddGroup("SFX"), sfx);
}

}  // namespace
