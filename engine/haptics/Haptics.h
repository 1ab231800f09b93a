#pragma once
// Haptics: the global switch and the service that plays pulse patterns.
//
// The switch (Haptics::SetEnabled) is one per engine, kept by its
// HapticEngine: the settings panel turns it off and every pulse of the game
// is muted. Engines running side by side each have their own. A pulse
// asked for while it is off is recorded as held back and not played; turning
// it off while a pattern plays stops the pattern at the next frame.
//
// HapticEngine plays one pattern at a time (a new one replaces the one
// playing, as a phone's vibrator does), advancing it by the frame's real time
// (the engine's step 8). Where an SDL haptic device with rumble exists
// (OpenDevice), each pulse is sent to it with SDL_HapticRumblePlay; otherwise
// nothing is felt, but the pattern still runs and playLog() tells tests what
// was played and whether the switch let it through.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/RingLog.h"
#include "engine/haptics/HapticClip.h"

namespace eng {

class Haptics {
public:
    static void SetEnabled(Engine& engine, bool enabled);
    static bool IsEnabled(Engine& engine);
};

struct HapticPlayRecord {
    // The clip is held, not its name copied, so a record costs no allocation.
    HapticClipPtr clip;
    // The name of the playing source's object, copied into a fixed buffer.
    LogName source;
    // Whether the switch let the pulse through.
    bool passed = false;
    // Whether a device was asked to rumble.
    bool felt = false;
    double time = 0.0;
    uint64_t frame = 0;

    std::string_view clipName() const { return clip ? std::string_view(clip->name()) : std::string_view(); }
};

class HapticDevice;

class HapticEngine : public EngineService {
public:
    // playLog() keeps the last `playLogCapacity` records (only tests and
    // tools read it; a whole match plays some 10 to 50 pulses).
    explicit HapticEngine(Engine& engine, int playLogCapacity = 256);
    ~HapticEngine() override;
    HapticEngine(const HapticEngine&) = delete;
    HapticEngine& operator=(const HapticEngine&) = delete;

    // Opens the first SDL haptic device that can rumble; logs why and plays
    // nothing where there is none. Returns whether a device is open.
    bool OpenDevice();
    void CloseDevice();
    bool hasDevice() const { return device_ != nullptr; }

    // Plays a clip if the switch is on; `source` names who asked, for the log.
    // `owner` identifies the asker for Stop(owner).
    void Play(const HapticClipPtr& clip, std::string_view source, const void* owner = nullptr);
    void Stop();
    // Stops the pattern if `owner` started it.
    void Stop(const void* owner);

    bool isPlaying() const { return clip_ != nullptr; }
    // The clip playing, or nullptr, and the owner that started it.
    const HapticClip* current() const { return clip_.get(); }
    const void* owner() const { return clip_ ? owner_ : nullptr; }
    // The strength asked of the device now (0 in a pause or when idle).
    float currentStrength() const;

    // The switch: while it is off no pulse plays.
    bool switchOn() const { return switchOn_; }
    void SetSwitch(bool on) { switchOn_ = on; }

    const RingLog<HapticPlayRecord>& playLog() const { return playLog_; }
    void ClearPlayLog() { playLog_.clear(); }
    // Whether pulses asked for from now on are added to playLog() (on unless
    // turned off), as AudioEngine::KeepPlayLog.
    void KeepPlayLog(bool keep) { keepsPlayLog_ = keep; }
    bool keepsPlayLog() const { return keepsPlayLog_; }

    void EndFrame(Engine& engine) override;

private:
    // Sends the pulse at the current position to the device.
    void DrivePulse();

    Engine* engine_ = nullptr;
    int capacity_ = 1024;
    std::unique_ptr<HapticDevice> device_;
    HapticClipPtr clip_;
    const void* owner_ = nullptr;
    // Seconds into clip_, and the pulse last sent to the device.
    float position_ = 0.0f;
    int drivenPulse_ = -1;
    bool switchOn_ = true;
    bool keepsPlayLog_ = true;
    RingLog<HapticPlayRecord> playLog_;
};

}  // namespace eng
