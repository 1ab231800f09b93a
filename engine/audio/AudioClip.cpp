/*
 * Builds clips whose samples are either given at once or made later, and makes every reader wait
 * for the latter. Create checks a definition and returns a ready clip; Deferred returns one that
 * is not ready, whose samples come from a background task or from a queue that MakeQueued drains.
 * Both ways pass through Fitted, fill data_ and only then set ready_, the flag that Wait tests
 * before samples are read. Background tasks are also listed in a process-wide record, so that a
 * fork can wait for them.
 */
#include "engine/audio/AudioClip.h"

#include <pthread.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <deque>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/platform/Background.h"

namespace eng {

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples)
    : AudioClip(std::move(name), channels, sampleRate, SharedSamples(samples)) {}

// frames_ reads the size before data_ takes the samples, an order set by the members' declaration
// in the class. channels must not be 0, as it divides.
AudioClip::AudioClip(std::string name, int channels, int sampleRate, SharedSamples samples)
    : name_(std::move(name)),
      channels_(channels),
      sampleRate_(sampleRate),
      frames_(static_cast<int>(samples.size() / static_cast<size_t>(channels))),
      data_(std::move(samples)) {}

namespace {

// Deferred clips still being made. A forked child has none of the threads
// making them, so it could never see their samples (nor drop the clip):
// before any fork the process first waits until every one is made.
struct Making {
    std::mutex mutex;
    std::vector<std::shared_future<void>> pending;

    void Add(const std::shared_future<void>& work) {
        const std::lock_guard lock(mutex);
        // Finished work is removed at each addition, so the list does not grow with every clip
        // ever made.
        std::erase_if(pending, [](const auto& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        pending.push_back(work);
    }
    void WaitAll() {
        std::vector<std::shared_future<void>> waiting;
        {
            // The lock covers only the copy: waiting under it would block Add on other threads
            // until every clip was made.
            const std::lock_guard lock(mutex);
            waiting = pending;
        }
        for (const auto& f : waiting) f.wait();
    }
};

Making& MakingNow() {
    // The static's initializer runs once, so the fork handler is registered once. The object is
    // never freed, so it outlives static destruction.
    static Making* making = [] {
        auto* made = new Making();
        pthread_atfork([] { MakingNow().WaitAll(); }, nullptr, nullptr);
        return made;
    }();
    return *making;
}

// Queued clips in the order they were made; the queue holds none alive.
std::deque<std::weak_ptr<const AudioClip>>& Queued() {
    static std::deque<std::weak_ptr<const AudioClip>> queued;
    return queued;
}

// The samples made, cut or padded with silence to the length announced.
SharedSamples Fitted(SharedSamples samples, size_t announced) {
    assert(samples.size() == announced && "AudioClip::Deferred: the samples made are not the length announced");
    if (samples.size() == announced) return samples;
    SharedSamples fitted(announced);
    // The smaller size keeps the copy inside both buffers: 480 samples for 500 announced copies
    // 480, 600 copies 500.
    std::copy_n(samples.begin(), std::min(announced, samples.size()), fitted.Writable().begin());
    return fitted;
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int sampleRate, int frames)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate), frames_(frames), ready_(false) {}

// A deferred clip is dropped only once its samples are made.
AudioClip::~AudioClip() {
    // The background task writes through a raw pointer to this clip, so the members must outlive
    // it. A queued clip has no valid future and is dropped without waiting.
    if (making_.valid()) making_.wait();
}

void AudioClip::WaitForSamples() const {
    if (queued_) {
        MakeNow();
        return;
    }
    making_.wait();
}

void AudioClip::MakeNow() const {
    // The maker is taken out before it runs; a moved-from std::function has no specified content,
    // hence the explicit reset that WaitForSamples relies on.
    const std::function<SharedSamples()> make = std::move(queued_);
    queued_ = nullptr;
    SharedSamples samples = Fitted(make(), static_cast<size_t>(frames_) * channels_);
    // A queued clip is made by Deferred as a non-const object, and only this
    // thread reads its samples, the mixer only once ready() says so.
    AudioClip* self = const_cast<AudioClip*>(this);
    self->data_ = std::move(samples);
    // This release store pairs with the acquire load in ready(): whoever sees true also sees data_
    // filled.
    self->ready_.store(true, std::memory_order_release);
}

bool AudioClip::MakeQueued() {
    std::deque<std::weak_ptr<const AudioClip>>& queued = Queued();
    while (!queued.empty()) {
        const AudioClipPtr clip = queued.front().lock();
        queued.pop_front();
        // Entries whose clip is gone, or was already made by an earlier read, cost nothing; the
        // loop goes on until one clip is really made.
        if (!clip || clip->ready()) continue;
        clip->MakeNow();
        return true;
    }
    return false;
}

AudioClipPtr AudioClip::Deferred(std::string name, int channels, int sampleRate, int frames,
                                 std::function<SharedSamples()> make, DeferredMaking making) {
    assert((channels == 1 || channels == 2) && frames >= 0 && "AudioClip::Deferred: a mono or stereo clip");
    auto clip = std::make_shared<AudioClip>(std::move(name), channels, sampleRate, frames);
    AudioClip* raw = clip.get();
    if (making == DeferredMaking::Queue) {
        raw->queued_ = std::move(make);
        Queued().push_back(clip);
        return clip;
    }
    // The task uses only members set by the constructor, as making_ is assigned after it has
    // started.
    raw->making_ = StartInBackground([raw, make = std::move(make)] {
        raw->data_ = Fitted(make(), static_cast<size_t>(raw->frames_) * raw->channels_);
        raw->ready_.store(true, std::memory_order_release);
    }).share();
    MakingNow().Add(raw->making_);
    return clip;
}

AudioClipPtr AudioClip::Create(AudioClipDef def) {
    if (def.channels != 1 && def.channels != 2) {
        Log::Error("The audio clip {0} has {1} channels; a clip is mono (1) or stereo (2)", def.name, def.channels);
        return nullptr;
    }
    if (def.sampleRate < 1000 || def.sampleRate > 192000) {
        Log::Error("The audio clip {0} has a sample rate of {1} Hz; rates from 1000 to 192000 Hz are accepted",
                   def.name, def.sampleRate);
        return nullptr;
    }
    // The channel check above must come first, since this divides by the count. Seven stereo
    // samples leave a remainder of 1 and are refused; an empty list passes as a clip of 0 frames.
    if (def.samples.size() % static_cast<size_t>(def.channels) != 0) {
        Log::Error("The audio clip {0} has {1} samples, which is not a whole number of {2}-channel frames",
                   def.name, def.samples.size(), def.channels);
        return nullptr;
    }
    // The frame count is stored in an int, whose largest value this is.
    if (def.samples.size() / static_cast<size_t>(def.channels) > 0x7fffffffu) {
        Log::Error("The audio clip {0} is too long", def.name);
        return nullptr;
    }
    int bad = 0;
    for (float& s : def.samples) {
        if (!std::isfinite(s)) {
            s = 0.0f;
            ++bad;
        }
    }
    if (bad > 0) Log::Warning("The audio clip {0} had {1} non-finite samples; they were replaced by silence", def.name, bad);
    return std::make_shared<const AudioClip>(std::move(def.name), def.channels, def.sampleRate, std::move(def.samples));
}

float AudioClip::Peak() const {
    Wait();
    float peak = 0.0f;
    // Create keeps samples beyond the range, so the result can exceed 1: 0.5 and -1.5 give 1.5.
    for (float s : data_) peak = std::fmax(peak, std::fabs(s));
    return peak;
}

}  // namespace eng
