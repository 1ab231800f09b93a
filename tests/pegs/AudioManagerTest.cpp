// The match sound manager on the real audio and haptic services: the peg-hit
// one-shots and their pitch, the pulse through the global switch, the volume
// and the first-instance rule.

#include <algorithm>
#include <string>
#include <vector>

#include "PegsFixture.h"

namespace pegs_test {
namespace {

class AudioManagerTest : public PegsFixture {
protected:
    // The play log also holds plays that restart a source, such as the shot sound, so these are
    // filtered out. The result is a copy: plays made afterwards need a new call.
    std::vector<eng::AudioPlayRecord> OneShots() {
        std::vector<eng::AudioPlayRecord> out;
        for (const eng::AudioPlayRecord& r : audioEngine().playLog())
            if (r.oneShot) out.push_back(r);
        return out;
    }
    eng::HapticEngine& haptics() { return t.engine.Service<eng::HapticEngine>(); }
};

TEST_F(AudioManagerTest, PegHitsPlayAtSevenTenthsWithAPitchWithinTheVariation) {
    Build();
    // The clips and pitches are random, so the checks below rest on many draws. With evenly spread
    // pitches a quarter of the range lies below 0.95, and 200 plays would miss it with a chance of
    // only 0.75 to the power 200.
    for (int i = 0; i < 200; ++i) audio->PlayPegHitSound();
    const std::vector<eng::AudioPlayRecord> shots = OneShots();
    ASSERT_EQ(shots.size(), 200u);
    std::vector<std::string> clips;
    for (const eng::AudioPlayRecord& r : shots) {
        EXPECT_FLOAT_EQ(r.volume, 0.7f);
        EXPECT_GE(r.pitch, 0.9f - 1e-6f);
        EXPECT_LE(r.pitch, 1.1f + 1e-6f);
        clips.push_back(std::string(r.clipName()));
    }
    // std::unique removes only neighbouring duplicates, so the names must be sorted first. The
    // clips need distinct names for the count to match.
    std::sort(clips.begin(), clips.end());
    clips.erase(std::unique(clips.begin(), clips.end()), clips.end());
    // Every variation is drawn; the pitches really vary.
    EXPECT_EQ(clips.size(), audio->pegHitSounds.size());
    const auto [low, high] = std::minmax_element(shots.begin(), shots.end(),
        [](const eng::AudioPlayRecord& a, const eng::AudioPlayRecord& b) { return a.pitch < b.pitch; });
    EXPECT_LT(low->pitch, 0.95f);
    EXPECT_GT(high->pitch, 1.05f);
}

TEST_F(AudioManagerTest, WithoutPitchVariationEveryOneShotPlaysAtPitchOneAndAtTheEffectsVolume) {
    Build();
    audio->randomizePitch = false;
    audio->SetSFXVolume(0.5f);
    audio->PlaySFX(audio->pegHitSounds.front(), 1.0f);
    audio->PlayPegHitSound();
    const std::vector<eng::AudioPlayRecord> shots = OneShots();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_FLOAT_EQ(shots[0].pitch, 1.0f);
    EXPECT_FLOAT_EQ(shots[1].pitch, 1.0f);
    // The volume of a play is its own scale times the effects volume: 1.0 × 0.5 = 0.5 here, and
    // 0.7 × 0.5 = 0.35 for the peg hit.
    EXPECT_FLOAT_EQ(shots[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(shots[1].volume, 0.35f);
    // No clip, no source: nothing.
    audio->PlaySFX(nullptr, 1.0f);
    EXPECT_EQ(OneShots().size(), 2u);
}

TEST_F(AudioManagerTest, SetSFXVolumeClampsAndReachesTheSource) {
    Build();
    // Pairs of the volume asked for and the volume expected: -1 is raised to 0 and 3 is lowered to
    // 1.
    const float cases[][2] = {{0.25f, 0.25f}, {-1.0f, 0.0f}, {3.0f, 1.0f}};
    for (const auto& c : cases) {
        audio->SetSFXVolume(c[0]);
        EXPECT_FLOAT_EQ(audio->sfxVolume, c[1]);
        EXPECT_FLOAT_EQ(audio->sfxSource->volume(), c[1]);
    }
}

TEST_F(AudioManagerTest, AnEmptyClipListPlaysNoSoundButStillThePulse) {
    Build();
    audio->pegHitSounds.clear();
    audio->PlayPegHitSound();
    EXPECT_TRUE(OneShots().empty());
    // This must be an ASSERT, because front() on an empty log is undefined.
    ASSERT_EQ(haptics().playLog().size(), 1u);
    EXPECT_EQ(haptics().playLog().front().clipName(), "PegTap");
    EXPECT_TRUE(haptics().playLog().front().passed);
}

TEST_F(AudioManagerTest, TheCountedPegHitsPulseThroughTheGlobalSwitch) {
    Peg* pegs[2] = {};
    Build([&](eng::Scene&) {
        pegs[0] = AddPeg({-1.0f, 0.0f});
        pegs[1] = AddPeg({1.0f, 0.0f});
    });
    Ball* ball = AddBall({0.0f, 4.0f});
    t.Frames(1);
    DropOnto(ball, pegs[0]);
    eng::Haptics::SetEnabled(t.engine, false);
    // With the switch off the pulse is still recorded, but with passed false. The second entry
    // below is this hit.
    DropOnto(ball, pegs[1]);
    // A peg touched again is not counted, so it neither sounds nor pulses.
    DropOnto(ball, pegs[0]);
    eng::Haptics::SetEnabled(t.engine, true);
    const auto& pulses = haptics().playLog();
    ASSERT_EQ(pulses.size(), 2u);
    EXPECT_TRUE(pulses[0].passed);
    EXPECT_FALSE(pulses[1].passed);
    // Two sounds for two counted hits: the haptic switch does not silence the audio.
    EXPECT_EQ(OneShots().size(), 2u);
}

TEST_F(AudioManagerTest, TheFirstSoundManagerStaysTheInstanceAndMakesItsOwnSourceWhenNoneIsGiven) {
    AudioManager* second = nullptr;
    Build([&](eng::Scene& scene) {
        second = scene.CreateGameObject("SecondAudio")->AddComponent<AudioManager>();
        // Set while the scene is being built, so the source the manager makes later must take it
        // over as its volume.
        second->sfxVolume = 0.4f;
    });
    EXPECT_EQ(AudioManager::Instance(t.engine), audio);
    ASSERT_TRUE(second->sfxSource);
    EXPECT_FALSE(second->sfxSource->playOnAwake);
    EXPECT_FLOAT_EQ(second->sfxSource->volume(), 0.4f);
    // Comparing addresses shows that the new source sits on the manager's own object, not on the
    // first manager's.
    EXPECT_EQ(&second->sfxSource->gameObject(), &second->gameObject());
    // The instance ends with its object; a reloaded scene's manager takes over.
    Build();
    EXPECT_EQ(AudioManager::Instance(t.engine), audio);
}

TEST_F(AudioManagerTest, TheThreeSourcesRestartWhenPlayed) {
    Build();
    audio->PlayShootSound();
    audio->PlayShootSound();
    audio->PlayBucketCollectSound();
    audio->PlayPegDestroySound();
    std::vector<std::string> clips;
    for (const eng::AudioPlayRecord& r : audioEngine().playLog()) clips.push_back(std::string(r.clipName()));
    EXPECT_EQ(clips, (std::vector<std::string>{"Shot", "Shot", "BucketCatch", "PegPop"}));
    // Four plays but three voices: the second shot replaces the first on the same source, while
    // the bucket and peg sounds have sources of their own.
    EXPECT_EQ(audioEngine().ActiveVoices().size(), 3u);
}

}  // namespace
}  // namespace pegs_test
