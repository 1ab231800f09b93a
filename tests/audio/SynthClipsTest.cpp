#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "AudioTestSupport.h"
#include "engine/audio/SynthClips.h"
#include "engine/platform/ProcessThreads.h"

using namespace eng;

namespace {

// Upward zero crossings per second of a mono clip's first `seconds`.
double CrossingRate(const AudioClip& clip, float seconds) {
    const int frames = std::min(clip.samples(), static_cast<int>(seconds * clip.frequency()));
    int count = 0;
    for (int i = 1; i < frames; ++i)
        if (clip.At(i - 1, 0) < 0.0f && clip.At(i, 0) >= 0.0f) ++count;
    return count / (static_cast<double>(frames) / clip.frequency());
}

TEST(SynthClips, EveryClipIsNamedAudibleAndWithinFullScale) {
    const SynthClipSet& set = SynthClips::Shared();
    ASSERT_EQ(set.pegHits.size(), static_cast<size_t>(SynthClips::kPegHitCount));
    std::set<std::string> names;
    for (const AudioClipPtr& clip : set.All()) {
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(names.insert(clip->name()).second) << clip->name();
        EXPECT_EQ(set.Find(clip->name()), clip);
        EXPECT_GT(clip->Peak(), 0.3f) << clip->name();
        EXPECT_LE(clip->Peak(), 0.85f + 1e-6f) << clip->name();
        EXPECT_GT(clip->length(), 0.02f) << clip->name();
        // Effects stay short; only the music runs long.
        if (clip == set.music || clip == set.menuMusic || clip == set.summaryMusic) continue;
        EXPECT_LT(clip->length(), 2.0f) << clip->name();
        // No effect starts or ends on a click (the music loop is tested for its seam).
        EXPECT_LT(std::fabs(clip->At(0, 0)), 0.05f) << clip->name();
        EXPECT_LT(std::fabs(clip->At(clip->samples() - 1, 0)), 0.05f) << clip->name();
    }
    EXPECT_EQ(set.Find("NoSuchClip"), nullptr);
    EXPECT_EQ(set.Find("PegHit1"), set.pegHits.front());
    EXPECT_EQ(set.countTick->length(), 1.45f);
}

TEST(SynthClips, TheSameRateMakesTheSameSamples) {
    const SynthClipSet a = SynthClips::Build(22050);
    const SynthClipSet b = SynthClips::Build(22050);
    const std::vector<AudioClipPtr> all = a.All(), again = b.All();
    ASSERT_EQ(all.size(), again.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->frequency(), 22050);
        EXPECT_TRUE(std::equal(all[i]->data().begin(), all[i]->data().end(), again[i]->data().begin(),
                               again[i]->data().end()))
            << all[i]->name();
    }
}

TEST(SynthClips, PegHitsRiseInPitch) {
    const SynthClipSet& set = SynthClips::Shared();
    double previous = 0.0;
    for (const AudioClipPtr& hit : set.pegHits) {
        const double rate = CrossingRate(*hit, 0.1f);
        // Plinks around C6 to A6.
        EXPECT_GT(rate, 1000.0) << hit->name();
        EXPECT_LT(rate, 1800.0) << hit->name();
        EXPECT_GT(rate, previous * 1.05) << hit->name();
        previous = rate;
    }
}

TEST(SynthClips, EachMusicLoopIsStereoFourBarsLongWithNoSeam) {
    const SynthClipSet& set = SynthClips::Shared();
    struct Loop {
        const AudioClipPtr& clip;
        float beatsPerMinute;
    };
    for (const Loop& loop : {Loop{set.music, 96.0f}, Loop{set.menuMusic, 84.0f}, Loop{set.summaryMusic, 72.0f}}) {
        ASSERT_NE(loop.clip, nullptr);
        const AudioClip& music = *loop.clip;
        SCOPED_TRACE(music.name());
        EXPECT_EQ(music.channels(), 2);
        EXPECT_NEAR(music.length(), 4 * 4 * 60.0f / loop.beatsPerMinute, 1e-3f);
        // Across the seam, the step from the last frame to the first is no
        // bigger than the ordinary steps inside the clip.
        float largestStep = 0.0f;
        for (int i = 1; i < music.samples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                largestStep = std::max(largestStep, std::fabs(music.At(i, ch) - music.At(i - 1, ch)));
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LE(std::fabs(music.At(0, ch) - music.At(music.samples() - 1, ch)), largestStep) << ch;
        // Left and right differ (the parts are panned).
        double difference = 0.0;
        for (int i = 0; i < music.samples(); ++i) difference += std::fabs(music.At(i, 0) - music.At(i, 1));
        EXPECT_GT(difference / music.samples(), 0.005);
    }
    // Three different loops, not one under three names.
    EXPECT_NE(set.menuMusic->samples(), set.music->samples());
    EXPECT_NE(set.summaryMusic->samples(), set.music->samples());
}

TEST(SynthClips, ClipsPlayAtTheirOwnRateOnTheMixer) {
    // Synthesized at 44.1 kHz, mixed at 48 kHz: the shot still lasts its length.
    audio_test::AudioFixture f;
    AudioSource* source = f.AddSource("Cannon", SynthClips::Shared().shot, "SFX");
    source->Play();
    f.t.Seconds(SynthClips::Shared().shot->length() - 0.03f);
    EXPECT_TRUE(source->isPlaying());
    f.t.Seconds(0.05f);
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace

// The set made with its music deferred, on threads or queued, has the same
// clips, to the sample, as the one made all at once; each loop's length is
// known before its samples.
TEST(SynthClips, DeferredMusicIsTheSameMusic) {
    const SynthClipSet made = SynthClips::Build(22050);
    const std::vector<AudioClipPtr> again = made.All();
    for (const DeferredMaking making : {DeferredMaking::Thread, DeferredMaking::Queue}) {
        SCOPED_TRACE(making == DeferredMaking::Thread ? "on threads" : "queued");
        const SynthClipSet deferred = SynthClips::BuildDeferred(22050, making);
        const std::vector<AudioClipPtr> all = deferred.All();
        ASSERT_EQ(all.size(), again.size());
        for (size_t i = 0; i < all.size(); ++i) {
            SCOPED_TRACE(again[i]->name());
            EXPECT_EQ(all[i]->name(), again[i]->name());
            EXPECT_EQ(all[i]->channels(), again[i]->channels());
            EXPECT_EQ(all[i]->samples(), again[i]->samples());
            EXPECT_TRUE(std::equal(all[i]->data().begin(), all[i]->data().end(), again[i]->data().begin(),
                                   again[i]->data().end()));
            EXPECT_TRUE(all[i]->ready());
        }
        // Reading made every queued loop: nothing is left to make.
        EXPECT_FALSE(AudioClip::MakeQueued());
    }
}

// The silent set, for matches nobody hears (the aim bot's planner), has
// every clip of the made set with its name, channels, rate and length, so
// voices play and end as they would; nothing of it is made, nor a thread
// started, until a clip is read, and then it is silence.
TEST(SynthClips, TheSilentSetHasEveryClipsShapeAndMakesNothingUntilRead) {
    while (AudioClip::MakeQueued()) {
    }
    const SynthClipSet made = SynthClips::Build(22050);
    const int threads = ThreadsOfThisProcess();
    const SynthClipSet silent = SynthClips::BuildSilent(22050);
    // Threads of earlier tests may end meanwhile; none may start.
    EXPECT_LE(ThreadsOfThisProcess(), threads);
    const std::vector<AudioClipPtr> all = silent.All();
    const std::vector<AudioClipPtr> again = made.All();
    ASSERT_EQ(all.size(), again.size());
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(again[i]->name());
        ASSERT_NE(all[i], nullptr);
        EXPECT_EQ(all[i]->name(), again[i]->name());
        EXPECT_EQ(all[i]->channels(), again[i]->channels());
        EXPECT_EQ(all[i]->frequency(), again[i]->frequency());
        EXPECT_EQ(all[i]->samples(), again[i]->samples());
        EXPECT_FALSE(all[i]->ready());
    }
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(again[i]->name());
        EXPECT_EQ(all[i]->data().size(), static_cast<size_t>(again[i]->samples()) * again[i]->channels());
        EXPECT_EQ(all[i]->Peak(), 0.0f);
    }
    EXPECT_FALSE(AudioClip::MakeQueued());
}

// Queued clips wait, silent to the mixer, until the thread that owns them
// makes them between frames: the click first, the other effects, then the
// menus' loop before the match's; a clip no longer held is not made at all.
TEST(SynthClips, QueuedClipsAreMadeOneAtATimeClickFirstMusicLast) {
    while (AudioClip::MakeQueued()) {
    }
    SynthClipSet set = SynthClips::BuildDeferred(22050, DeferredMaking::Queue);
    for (const AudioClipPtr& clip : set.All()) {
        SCOPED_TRACE(clip->name());
        EXPECT_FALSE(clip->ready());
        EXPECT_GT(clip->samples(), 0);
    }
    ASSERT_TRUE(AudioClip::MakeQueued());
    EXPECT_TRUE(set.uiClick->ready());
    EXPECT_FALSE(set.shot->ready());

    while (!set.menuMusic->ready()) ASSERT_TRUE(AudioClip::MakeQueued());
    for (const AudioClipPtr& effect : set.pegHits) EXPECT_TRUE(effect->ready());
    EXPECT_TRUE(set.extraBall->ready());
    EXPECT_FALSE(set.music->ready());
    EXPECT_GT(set.menuMusic->Peak(), 0.0f);

    // The match loop is dropped unmade: only the summary's is left to make.
    set.music.reset();
    ASSERT_TRUE(AudioClip::MakeQueued());
    EXPECT_TRUE(set.summaryMusic->ready());
    EXPECT_FALSE(AudioClip::MakeQueued());
}
