#pragma once
// The sound output: an SDL audio device fed by SDL_QueueAudio from the main
// thread, so the mixer never runs on the audio thread and needs no lock.
// Always 32-bit float stereo; SDL converts for hardware that wants another
// format.

#include <memory>
#include <string>

namespace eng {

class AudioDevice {
public:
    // Opens the default output device near `wantedRate`, or returns nullptr
    // with the reason in `error` (no audio subsystem, no device, ...).
    static std::unique_ptr<AudioDevice> Open(int wantedRate, std::string& error);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    int sampleRate() const { return sampleRate_; }
    // Stereo frames waiting to be played.
    int QueuedFrames() const;
    // Appends stereo frames (interleaved) to the queue.
    void Queue(const float* interleaved, int frames);
    const std::string& driverName() const { return driver_; }

private:
    AudioDevice() = default;

    unsigned id_ = 0;
    int sampleRate_ = 0;
    std::string driver_;
};

}  // namespace eng
