#pragma once
// A sound clip: PCM samples as floats in [-1, 1], mono or stereo
// (interleaved L, R), at its own sample rate. Clips are immutable once made
// and shared by every source that plays them (AudioClipPtr). A deferred clip
// knows its name, channels, rate and length at once and has its samples made
// later: on a thread of its own (reading them waits until they are there), or,
// in a process without threads, queued on the caller's thread (MakeQueued makes
// them between frames; reading them first makes them at once). The mixer asks
// ready() so the device never waits.

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/SharedSamples.h"

namespace eng {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Where a deferred clip's samples are made.
enum class DeferredMaking {
    // On a thread of its own, started at once (at once on the calling thread
    // where the build has no threads).
    Thread,
    // On the thread that asks: by AudioClip::MakeQueued, oldest first, or when
    // the samples are first read.
    Queue,
};

struct AudioClipDef {
    std::string name;
    // 1 (mono) or 2 (stereo, interleaved).
    int channels = 1;
    // Frames per second.
    int sampleRate = 44100;
    // channels × frames floats.
    std::vector<float> samples;
};

class AudioClip {
public:
    // Makes a clip, or logs an error and returns nullptr for a bad definition
    // (channel count other than 1 or 2, a rate outside 1000..192000, a sample
    // count that is not a whole number of frames). Non-finite samples are
    // replaced by 0 with a warning; samples beyond [-1, 1] are kept as given.
    static AudioClipPtr Create(AudioClipDef def);
    // A clip of `frames` frames whose samples `make` returns, run at once on
    // a thread of its own or queued (see DeferredMaking). `make` must return
    // channels × frames samples.
    static AudioClipPtr Deferred(std::string name, int channels, int sampleRate, int frames,
                                 std::function<SharedSamples()> make,
                                 DeferredMaking making = DeferredMaking::Thread);
    // Makes the samples of the oldest queued clip still waiting (clips no
    // longer held are skipped); false when none was waiting. Not thread-safe:
    // queued clips belong to one thread.
    static bool MakeQueued();

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return sampleRate_; }
    // Number of frames (one sample per channel).
    int samples() const { return frames_; }
    // Seconds at pitch 1.
    float length() const { return static_cast<float>(frames_) / static_cast<float>(sampleRate_); }
    std::span<const float> data() const {
        Wait();
        return data_.span();
    }
    // The sample of one channel at a frame; a mono clip answers every channel.
    float At(int frame, int channel) const {
        Wait();
        return data_[static_cast<size_t>(frame) * channels_ + (channels_ == 2 ? channel : 0)];
    }
    // Whether the samples are made (always, but for a deferred clip still
    // being synthesized).
    bool ready() const { return ready_.load(std::memory_order_acquire); }

    // The largest absolute sample value (0 for a silent clip).
    float Peak() const;

    AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples);
    // Takes the samples as they are (channels × frames, made by our own
    // synthesizer): no copy, no check.
    AudioClip(std::string name, int channels, int sampleRate, SharedSamples samples);
    AudioClip(std::string name, int channels, int sampleRate, int frames);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

private:
    void Wait() const {
        if (!ready()) WaitForSamples();
    }
    void WaitForSamples() const;
    void MakeNow() const;

    std::string name_;
    int channels_ = 1;
    int sampleRate_ = 44100;
    int frames_ = 0;
    SharedSamples data_;
    std::atomic<bool> ready_{true};
    // The thread making a deferred clip's samples; it sets data_, then ready_.
    std::shared_future<void> making_;
    // A queued clip's maker, run once (then emptied) on the thread that asks.
    mutable std::function<SharedSamples()> queued_;
};

}  // namespace eng
