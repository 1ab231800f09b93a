/*
 * Plays generated clips through audio sources and checks the mixed samples, how long voices live
 * and what gets logged. Most tests add a source through the shared fixture and then move on in one
 * of two ways: t.Frames and t.Seconds step the engine, while Render mixes samples and returns
 * them. Both advance the voices, so the order and sum of these calls decide where a clip stands.
 * The play log keeps what was started, and the active voices show what still sounds. The engine
 * limit tests set up an engine of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "AudioTestSupport.h"
#include "engine/audio/AudioTweens.h"
#include "engine/core/Log.h"

using namespace eng;
using audio_test::AudioFixture;
using audio_test::ConstantClip;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Inherits the audio fixture so that tests reach audio(), AddSource, Render, scene and t directly.
// The test framework makes a new object for each test, so no voice or mixer level carries over.
class AudioSourceTest : public ::testing::Test, public AudioFixture {};

TEST_F(AudioSourceTest, RenderedLevelIsVolumeTimesGroupGainAndSilenceBelowMinus80) {
    AudioSource* source = AddSource("Music", ConstantClip("Hum", 1.0f, 0.5f), "Music");
    source->SetVolume(0.5f);
    source->loop = true;
    source->Play();

    struct Case {
        // Group gain is 10^(dB/20): -6.0206 dB halves 0.25 to 0.125 and -20 dB takes it to 0.025.
        // At -80 dB the formula would still give 0.0001, but the mixer must cut to exact silence
        // there.
        float decibels;
        float expected;
    };
    // 0.5 sample × 0.5 volume × group gain.
    const Case cases[] = {{0.0f, 0.25f}, {-6.0206f, 0.125f}, {-20.0f, 0.025f}, {-79.9f, 0.25f * 1.0116e-4f},
                          {-80.0f, 0.0f}, {-std::numeric_limits<float>::infinity(), 0.0f}};
    for (const Case& c : cases) {
        ASSERT_TRUE(audio().mixer()->SetFloat("MusicVolume", c.decibels));
        // The first block ramps from the previous level; read the settled end.
        const std::vector<float> out = Render(0.05f);
        // Samples are interleaved stereo, so the last two are the left and right of the final
        // frame.
        EXPECT_NEAR(out[out.size() - 2], c.expected, 1e-6f) << c.decibels;
        EXPECT_NEAR(out.back(), c.expected, 1e-6f) << c.decibels;
        // The effective gain leaves out the clip's own sample of 0.5, hence the doubling: at 0 dB
        // it is 0.5, the source volume alone.
        EXPECT_NEAR(source->EffectiveGain(), c.expected * 2.0f, 1e-6f) << c.decibels;
    }
    // A source on another group is not affected by the music level.
    AudioSource* sfx = AddSource("Sfx", ConstantClip("Tone", 1.0f, 0.5f), "SFX");
    // The last case left the music group at silence, so the looping music adds nothing and the
    // render holds the tone alone.
    sfx->Play();
    EXPECT_EQ(audio().playLog().back().gain, 1.0f);
    EXPECT_EQ(audio().playLog().back().groupName(), "SFX");
    EXPECT_NEAR(Render(0.01f).back(), 0.5f, 1e-6f);
}

// A voice that cannot be heard still runs through its clip and ends on time; silence must not
// pause it or drop it.
TEST_F(AudioSourceTest, MuteAndSilenceKeepTheVoicePlayingUnheard) {
    AudioSource* source = AddSource("Sfx", ConstantClip("Tone", 0.5f), "SFX");
    source->mute = true;
    source->Play();
    EXPECT_EQ(audio().playLog().back().gain, 0.0f);
    t.Seconds(0.25f);
    EXPECT_TRUE(source->isPlaying());
    source->mute = false;
    audio().mixer()->SetFloat("SFXVolume", -80.0f);
    // By the end of this block 0.3 s of the 0.5 s clip has gone by, all of it unheard, and the
    // next 0.3 s carry it past its end.
    const std::vector<float> silent = Render(0.05f);
    EXPECT_EQ(*std::max_element(silent.begin(), silent.end()), 0.0f);
    EXPECT_TRUE(source->isPlaying());
    t.Seconds(0.3f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheClipAndStopEndsThemAll) {
    AudioSource* source = AddSource("Effects", ConstantClip("Loop", 2.0f, 0.1f));
    source->loop = true;
    source->Play();
    const AudioClipPtr hit = ConstantClip("Hit", 0.2f, 0.2f);
    source->PlayOneShot(hit, 0.7f);
    t.Frames(3);
    source->PlayOneShot(hit, 0.7f);
    // Play restarts the clip but leaves the one-shots ringing.
    source->Play();
    // The loop and two one-shots: the second Play replaced the clip's voice instead of adding a
    // fourth.
    EXPECT_EQ(audio().activeVoiceCount(), 3);
    // The loop gives 0.1 and each hit 0.2 × 0.7 = 0.14, so the sum is 0.38.
    EXPECT_NEAR(Render(0.01f).back(), 0.1f + 2.0f * 0.2f * 0.7f, 1e-6f);

    // The log also holds both calls of Play, so the one-shots are picked out before counting.
    int oneShots = 0;
    for (const AudioPlayRecord& r : audio().playLog()) {
        if (!r.oneShot) continue;
        ++oneShots;
        EXPECT_EQ(r.clipName(), "Hit");
        EXPECT_NEAR(r.volume, 0.7f, 1e-6f);
    }
    EXPECT_EQ(oneShots, 2);

    // Rendering advanced them 0.01 s: the one-shots are 0.06 s and 0.01 s in.
    // The first ends 0.2 s after it started, the second 3 frames later.
    t.Seconds(0.12f);
    EXPECT_EQ(audio().activeVoiceCount(), 3);
    // Two frames take the first one-shot from about 0.18 s past its 0.2 s end, with the second
    // near 0.16 s. Three more frames end the second and leave the loop.
    t.Frames(2);
    EXPECT_EQ(audio().activeVoiceCount(), 2);
    t.Frames(3);
    EXPECT_EQ(audio().activeVoiceCount(), 1);
    EXPECT_TRUE(source->isPlaying());

    source->PlayOneShot(hit);
    // Stop ends the loop and the new one-shot at once, with no frame needed in between.
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(audio().activeVoiceCount(), 0);
}

TEST_F(AudioSourceTest, PitchChangesHowLongAClipPlays) {
    // 0.5 s of clip: pitch 2 ends after 0.25 s, pitch 0.5 after 1 s.
    struct Case {
        float pitch;
        float seconds;
    };
    // Each case looks 0.05 s before the expected end and 0.05 s after it, which leaves room for
    // whole frames.
    for (const Case c : {Case{1.0f, 0.5f}, Case{2.0f, 0.25f}, Case{0.5f, 1.0f}}) {
        AudioSource* source = AddSource("Pitched", ConstantClip("Half", 0.5f, 0.5f, 44100));
        source->SetPitch(c.pitch);
        source->Play();
        t.Seconds(c.seconds - 0.05f);
        EXPECT_TRUE(source->isPlaying()) << c.pitch;
        // The source's time counts seconds of clip, not of play: at pitch 2 it stands near 0.4
        // after 0.2 s.
        EXPECT_NEAR(source->time(), (c.seconds - 0.05f) * c.pitch, 0.01f) << c.pitch;
        t.Seconds(0.1f);
        EXPECT_FALSE(source->isPlaying()) << c.pitch;

        // Rendered, the clip covers seconds × rate output frames.
        source->Play();
        const std::vector<float> out = Render(c.seconds + 0.1f);
        int heard = 0;
        // Steps over the left channel only. The clip is constant and not zero, so the non-zero
        // frames are those it played: at pitch 2, 0.25 s × 48000 = 12000.
        for (size_t i = 0; i < out.size(); i += 2) heard += out[i] != 0.0f ? 1 : 0;
        EXPECT_NEAR(heard, c.seconds * audio().sampleRate(), 2.0) << c.pitch;
        // Destruction is carried out by the frame that follows, so the next case starts without
        // this source.
        scene->Destroy(&source->gameObject());
        t.Frames(1);
    }
}

TEST_F(AudioSourceTest, PitchResamplesTheWaveform) {
    // A 1 kHz sine recorded at 44.1 kHz, mixed at 48 kHz: still 1 kHz at
    // pitch 1, 1.5 kHz at pitch 1.5.
    AudioSource* source = AddSource("Sine", audio_test::SineClip("Sine", 2.0f, 1000.0));
    for (float pitch : {1.0f, 1.5f, 0.75f}) {
        source->SetPitch(pitch);
        // Play starts from the beginning again for each pitch. The 2 s clip is long enough, as
        // pitch 1.5 uses 1.5 s of it in one rendered second.
        source->Play();
        const std::vector<float> out = Render(1.0f);
        // One second is rendered, so the crossings counted equal the frequency: 1500 at pitch 1.5.
        // Each channel is counted, as both must be resampled alike.
        EXPECT_NEAR(audio_test::Crossings(out, 0), 1000.0 * pitch, 2.0) << pitch;
        EXPECT_NEAR(audio_test::Crossings(out, 1), 1000.0 * pitch, 2.0) << pitch;
        // Resampling must change the frequency and leave the peak level as it was.
        EXPECT_NEAR(*std::max_element(out.begin(), out.end()), 0.5f, 0.01f);
    }
}

TEST_F(AudioSourceTest, AOneShotKeepsItsStartingPitchWhileTheClipFollowsTheSource) {
    AudioSource* source = AddSource("Effects", ConstantClip("Loop", 2.0f));
    source->loop = true;
    source->SetPitch(0.9f);
    source->PlayOneShot(ConstantClip("Hit", 1.0f));
    source->SetPitch(1.1f);
    source->PlayOneShot(ConstantClip("Hit", 1.0f));
    source->Play();
    // Set after all three voices have started: only the clip's voice may follow, while the
    // one-shots keep 0.9 and 1.1.
    source->SetPitch(1.5f);
    const std::vector<AudioVoiceInfo> voices = audio().ActiveVoices();
    // Voices are listed in the order they started, so the one-shots are 0 and 1 and the clip is 2.
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_FLOAT_EQ(voices[0].pitch, 0.9f);
    EXPECT_FLOAT_EQ(voices[1].pitch, 1.1f);
    EXPECT_FLOAT_EQ(voices[2].pitch, 1.5f);
    // The source has loop set, but that holds for its clip alone; a looping one-shot would never
    // end.
    EXPECT_FALSE(voices[0].loop);
    EXPECT_TRUE(voices[2].loop);
    // The log keeps the pitch each voice had when it started, whatever the source does later.
    EXPECT_FLOAT_EQ(audio().playLog()[0].pitch, 0.9f);
    EXPECT_FLOAT_EQ(audio().playLog()[1].pitch, 1.1f);
}

TEST_F(AudioSourceTest, ALoopWrapsAroundUntilLoopIsClearedThenEndsAtTheClipEnd) {
    AudioSource* source = AddSource("Music", ConstantClip("Bar", 0.5f));
    source->loop = true;
    source->Play();
    t.Seconds(1.6f);
    EXPECT_TRUE(source->isPlaying());
    // 1.6 s through a 0.5 s clip is three full rounds and 0.1 s.
    EXPECT_NEAR(source->time(), 0.1f, 0.02f);
    // Rendered across the seam, the loop never falls silent.
    const std::vector<float> out = Render(1.0f);
    // The clip is constant at 0.5, so one lower sample anywhere would be a gap or a dip at the
    // seam.
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), 0.5f);

    // The rendered second was two full rounds, so the clip is again near 0.1 s. The first 0.3 s
    // bring it to about 0.4, still playing, and the next 0.3 s pass the end.
    source->loop = false;
    t.Seconds(0.3f);
    EXPECT_TRUE(source->isPlaying());
    t.Seconds(0.3f);
    EXPECT_FALSE(source->isPlaying());
    // A clip that has ended reports 0, not the position where it stopped.
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, PlayRestartsFromTheStart) {
    AudioSource* source = AddSource("Shot", ConstantClip("Shot", 1.0f));
    source->Play();
    t.Seconds(0.6f);
    EXPECT_NEAR(source->time(), 0.6f, 0.02f);
    source->Play();
    EXPECT_EQ(source->time(), 0.0f);
    EXPECT_EQ(audio().activeVoiceCount(), 1);
    // Without the restart the clip would be at 1.2 s by now, beyond its length of 1 s.
    t.Seconds(0.6f);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, DisablingOrDestroyingASourceStopsItsVoices) {
    AudioSource* a = AddSource("A", ConstantClip("A", 5.0f));
    AudioSource* b = AddSource("B", ConstantClip("B", 5.0f));
    a->Play();
    // Gives this source two voices, its clip and a one-shot. With the other source there are
    // three, so a count of one after disabling shows that both were stopped.
    a->PlayOneShot(a->clip);
    b->Play();
    a->SetEnabled(false);
    EXPECT_EQ(audio().activeVoiceCount(), 1);
    // The source leaves with its object during the next frame, and its voice must go with it.
    scene->Destroy(&b->gameObject());
    t.Frames(1);
    EXPECT_EQ(audio().activeVoiceCount(), 0);

    ScopedLogCapture log;
    a->Play();
    EXPECT_TRUE(log->Contains("The audio source on A is disabled and cannot play A", LogLevel::Warning));
    EXPECT_EQ(audio().activeVoiceCount(), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsTheClipOfABuiltSourceOnly) {
    const AudioClipPtr clip = ConstantClip("Theme", 3.0f);
    // The callback runs while the object is being built, so the clip and playOnAwake are in place
    // before the source decides whether to start.
    GameObject* built = scene->Instantiate([&](GameObject& o) {
        auto* s = o.AddComponent<AudioSource>();
        s->clip = clip;
    });
    GameObject* quiet = scene->Instantiate([&](GameObject& o) {
        auto* s = o.AddComponent<AudioSource>();
        s->clip = clip;
        s->playOnAwake = false;
    });
    EXPECT_TRUE(built->GetComponent<AudioSource>()->isPlaying());
    EXPECT_FALSE(quiet->GetComponent<AudioSource>()->isPlaying());
    // Re-enabling starts it again from the start.
    built->SetActive(false);
    // Deactivating the object stops its source too, not just disabling the source itself.
    EXPECT_FALSE(built->GetComponent<AudioSource>()->isPlaying());
    built->SetActive(true);
    EXPECT_TRUE(built->GetComponent<AudioSource>()->isPlaying());
}

TEST_F(AudioSourceTest, AVolumeTweenFadesAPlayingClip) {
    AudioSource* music = AddSource("Music", ConstantClip("Theme", 5.0f, 0.6f), "Music");
    music->loop = true;
    music->Play();
    // The volume starts at 1, so the target is 1/15, reached after 0.4 s. Half way in time InQuad
    // has covered 0.5² = 0.25 of the drop, which puts the volume near 0.77.
    DoFade(t.engine.tweens, *music, music->volume() / 15.0f, 0.4f).SetEase(Ease::InQuad);
    t.Seconds(0.2f);
    // InQuad: a quarter of the way down at half time.
    EXPECT_NEAR(music->volume(), 1.0f - 0.25f * (1.0f - 1.0f / 15.0f), 0.02f);
    // The tween is registered under the source itself, so it can be looked up by that pointer.
    EXPECT_TRUE(t.engine.tweens.IsTweening(music));
    t.Seconds(0.3f);
    EXPECT_NEAR(music->volume(), 1.0f / 15.0f, 1e-6f);
    // The clip's 0.6 at a volume of 1/15 gives 0.04: the fade reaches the mixed samples, not just
    // the property.
    EXPECT_NEAR(Render(0.02f).back(), 0.6f / 15.0f, 1e-6f);
    EXPECT_NEAR(audio().ActiveVoices().front().gain, 1.0f / 15.0f, 1e-6f);
}

TEST_F(AudioSourceTest, BadInputIsLoggedAndSurvived) {
    ScopedLogCapture log;
    AudioSource* source = AddSource("Src");
    source->Play();
    EXPECT_TRUE(log->Contains("The audio source on Src was asked to play but has no clip", LogLevel::Warning));
    source->PlayOneShot(nullptr);
    EXPECT_TRUE(log->Contains("The audio source on Src was asked to play a one-shot without a clip", LogLevel::Warning));
    EXPECT_EQ(audio().activeVoiceCount(), 0);

    source->SetVolume(std::nanf(""));
    EXPECT_EQ(source->volume(), 1.0f);
    // Volume is held between 0 and 1, so 3 becomes 1 and -1 becomes 0.
    source->SetVolume(3.0f);
    EXPECT_EQ(source->volume(), 1.0f);
    source->SetVolume(-1.0f);
    EXPECT_EQ(source->volume(), 0.0f);
    source->SetPitch(10.0f);
    EXPECT_EQ(source->pitch(), kMaxPitch);
    source->SetPitch(0.0f);
    EXPECT_EQ(source->pitch(), kMinPitch);
    // The pitch was at its minimum just before, so this shows that NaN leaves the earlier value in
    // place.
    source->SetPitch(std::nanf(""));
    EXPECT_EQ(source->pitch(), kMinPitch);
    // The volume was left at 0 above. It goes back to 1 so that the zero gain below can only come
    // from the negative scale.
    source->SetVolume(1.0f);
    source->PlayOneShot(ConstantClip("Hit", 0.1f), -2.0f);
    EXPECT_TRUE(log->Contains("The one-shot Hit on Src was given a volume scale of -2; it plays at 0", LogLevel::Warning));
    EXPECT_EQ(audio().playLog().back().gain, 0.0f);
}

TEST(AudioClip, BadDefinitionsAreRefusedAndNonFiniteSamplesSilenced) {
    ScopedLogCapture log;
    // Each definition breaks one rule: three channels, a rate of 10 Hz, and nine samples that do
    // not divide into stereo frames. Each is refused with a null clip and one log line.
    EXPECT_EQ(AudioClip::Create({"Three", 3, 44100, std::vector<float>(9, 0.0f)}), nullptr);
    EXPECT_EQ(AudioClip::Create({"Slow", 1, 10, std::vector<float>(9, 0.0f)}), nullptr);
    EXPECT_EQ(AudioClip::Create({"Odd", 2, 44100, std::vector<float>(9, 0.0f)}), nullptr);
    EXPECT_EQ(log->lines.size(), 3u);
    // Four interleaved values in two channels make two frames, with the NaN at frame 0 right and
    // the infinity at frame 1 left.
    AudioClipPtr clip = AudioClip::Create({"Nan", 2, 22050, {0.5f, std::nanf(""), INFINITY, -0.25f}});
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(log->Contains("The audio clip Nan had 2 non-finite samples; they were replaced by silence"));
    // Counts frames, not single values, and the length follows from it: 2 / 22050 s.
    EXPECT_EQ(clip->samples(), 2);
    EXPECT_FLOAT_EQ(clip->length(), 2.0f / 22050.0f);
    EXPECT_EQ(clip->At(0, 1), 0.0f);
    EXPECT_EQ(clip->At(1, 1), -0.25f);
    EXPECT_EQ(clip->Peak(), 0.5f);
}

TEST(AudioEngineLimits, TheOldestOneShotGivesWayWhenEveryVoiceIsTaken) {
    testing_support::TestEngine t;
    t.Load([](Scene&) {});
    AudioEngineDef def;
    def.maxVoices = 3;
    // Puts an engine with room for three voices in place of the one the test engine comes with.
    // The source is made afterwards, so it plays through this one.
    AudioEngine& audio = t.engine.SetService(std::make_unique<AudioEngine>(t.engine, def));
    auto* source = t.scene().CreateGameObject("Src")->AddComponent<AudioSource>();
    source->clip = ConstantClip("Music", 5.0f);
    source->Play();
    // The music, One and Two fill the three voices, so Three needs a place. The music is the
    // oldest voice but no one-shot, so One gives way and the music plays on.
    for (const char* name : {"One", "Two", "Three"}) source->PlayOneShot(ConstantClip(name, 5.0f));
    const std::vector<AudioVoiceInfo> voices = audio.ActiveVoices();
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_EQ(voices[0].clip, "Music");
    EXPECT_EQ(voices[1].clip, "Two");
    EXPECT_EQ(voices[2].clip, "Three");
    EXPECT_EQ(audio.stolenVoices(), 1u);
}

TEST(AudioEngineLimits, NullMixingMeasuresEachFramesPeak) {
    testing_support::TestEngine t;
    t.Load([](Scene&) {});
    AudioEngine& audio = t.engine.Service<AudioEngine>();
    auto* source = t.scene().CreateGameObject("Src")->AddComponent<AudioSource>();
    source->clip = ConstantClip("Tone", 0.1f, 0.4f);
    source->Play();
    t.Frames(1);
    // Without a device and with null mixing off nothing is mixed, so the peak stays 0 although the
    // tone is playing.
    EXPECT_EQ(audio.lastFramePeak(), 0.0f);
    audio.SetNullMixing(true);
    t.Frames(1);
    EXPECT_NEAR(audio.lastFramePeak(), 0.4f, 1e-6f);
    t.Seconds(0.2f);
    // The 0.1 s tone is over. The peak belongs to the last frame alone and is not a maximum held
    // over time.
    EXPECT_EQ(audio.lastFramePeak(), 0.0f);
    EXPECT_FALSE(audio.hasDevice());
}

}  // namespace

namespace {

// Music across a scene change: a source that goes lets its loop fade out, a
// new one fades in, and the same loop carries on instead of restarting.
TEST_F(AudioSourceTest, MusicFadesInFadesOutWhenItsSourceGoesAndTheSameLoopCarriesOn) {
    const AudioClipPtr loop = ConstantClip("Loop", 4.0f, 0.5f);
    AudioSource* first = AddSource("MenuMusic", loop);
    first->loop = true;
    // The first source fades in over 0.5 s and, once it goes, lets its loop fade out over 1 s.
    // With continueReleased set, its Play may also take up a matching voice that is still fading.
    first->fadeInSeconds = 0.5f;
    first->releaseSeconds = 1.0f;
    first->continueReleased = true;
    first->Play();
    // Rising from silence: a quarter in after 0.125 s, all in after 0.5 s.
    EXPECT_NEAR(Render(0.125f).back(), 0.125f, 0.01f);
    Render(0.5f);
    EXPECT_NEAR(Render(0.01f).back(), 0.5f, 1e-4f);

    // The source goes with its scene: the loop keeps playing, fading out.
    scene->Destroy(&first->gameObject());
    t.Frames(1);
    // The voice has outlived its source. It counts as released but stays in the list of active
    // voices under the source's name.
    ASSERT_EQ(audio().releasedVoiceCount(), 1);
    const std::vector<AudioVoiceInfo> voices = audio().ActiveVoices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_TRUE(voices[0].released);
    EXPECT_EQ(voices[0].source, "MenuMusic");
    const float releasedAt = voices[0].position;
    // Half of the 1 s fade from 0.5 is about 0.25; the bounds leave room for the frame that passed
    // in between.
    const float halfway = Render(0.5f).back();
    EXPECT_GT(halfway, 0.15f);
    EXPECT_LT(halfway, 0.35f);

    // The next scene plays the same loop: it takes up the released voice's
    // place in the clip and rises back from its level; nothing restarts.
    AudioSource* next = AddSource("LobbyMusic", loop);
    next->loop = true;
    next->fadeInSeconds = 0.5f;
    next->continueReleased = true;
    next->Play();
    // The released voice now belongs to the new source, so it is no longer counted as released and
    // no second voice is added.
    EXPECT_EQ(audio().releasedVoiceCount(), 0);
    const std::vector<AudioVoiceInfo> now = audio().ActiveVoices();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].source, "LobbyMusic");
    // 0.5 s was rendered since the position was noted, so a voice carried on is about that much
    // further. A restarted one would be at 0.
    EXPECT_GT(now[0].position, releasedAt + 0.4f);
    // A fresh fade-in would have reached only 0.01 after 0.01 s, so a level above 0.2 shows the
    // rise began where the fade-out had got to.
    EXPECT_GT(Render(0.01f).back(), 0.2f);
    Render(1.2f);
    EXPECT_NEAR(Render(0.01f).back(), 0.5f, 1e-4f);

    // A different clip does not take it up, and a released voice ends on its own.
    scene->Destroy(&next->gameObject());
    t.Frames(1);
    AudioSource* other = AddSource("MatchMusic", ConstantClip("Other", 4.0f, 0.25f));
    other->loop = true;
    other->continueReleased = true;
    other->Play();
    EXPECT_EQ(audio().releasedVoiceCount(), 0) << "a source without releaseSeconds stops at once";
    // Set while the clip is already playing: the release time is read when the source goes, not
    // when it starts.
    other->releaseSeconds = 0.2f;
    scene->Destroy(&other->gameObject());
    t.Frames(1);
    EXPECT_EQ(audio().releasedVoiceCount(), 1);
    // Longer than the 0.2 s release, so the voice has faded out and removed itself without any
    // source to stop it.
    Render(0.25f);
    EXPECT_EQ(audio().releasedVoiceCount(), 0);
    EXPECT_TRUE(audio().ActiveVoices().empty());

    // Stop() is always at once.
    AudioSource* stopped = AddSource("Stopped", loop);
    stopped->releaseSeconds = 1.0f;
    stopped->Play();
    // Stop leaves no voice behind, so destroying the source afterwards has nothing to release,
    // although releaseSeconds is set.
    stopped->Stop();
    scene->Destroy(&stopped->gameObject());
    t.Frames(1);
    EXPECT_EQ(audio().releasedVoiceCount(), 0);
}

}  // namespace
