/*
 * Runs one pulse pattern at a time against the frame clock and passes its pulses to the device, if
 * one is open. Play starts a pattern and sends its first pulse at once; EndFrame then advances the
 * position and sends the next pulse when it is reached. A null clip_ means idle, which every path
 * here restores through Stop.
 */
#include "engine/haptics/Haptics.h"

#include "engine/core/Log.h"
#include "engine/haptics/HapticDevice.h"

namespace eng {

void Haptics::SetEnabled(Engine& engine, bool enabled) { engine.Service<HapticEngine>().SetSwitch(enabled); }
bool Haptics::IsEnabled(Engine& engine) { return engine.Service<HapticEngine>().switchOn(); }

// capacity_ is declared before playLog_, so it is already set, and at least 1, when the log is
// built from it.
HapticEngine::HapticEngine(Engine& engine, int playLogCapacity)
    : engine_(&engine), capacity_(playLogCapacity > 0 ? playLogCapacity : 1), playLog_(capacity_) {}

HapticEngine::~HapticEngine() = default;

bool HapticEngine::OpenDevice() {
    if (device_) return true;
    std::string error;
    device_ = HapticDevice::Open(error);
    if (!device_) {
        Log::Info("No haptic device could be opened ({0}); pulses are not felt", error);
        return false;
    }
    Log::Info("Haptic pulses play on {0}", device_->name());
    return true;
}

void HapticEngine::CloseDevice() { device_.reset(); }

void HapticEngine::Play(const HapticClipPtr& clip, std::string_view source, const void* owner) {
    if (!clip) {
        Log::Warning("The haptic source on {0} was asked to play but has no clip", source);
        return;
    }
    HapticPlayRecord r;
    r.clip = clip;
    r.source = source;
    r.passed = switchOn_;
    r.time = engine_->time.unscaledTime;
    r.frame = engine_->time.frameCount;
    // With the switch off the request is just logged; position and owner of a running pattern stay
    // untouched.
    if (r.passed) {
        clip_ = clip;
        owner_ = owner;
        position_ = 0.0f;
        // No pulse has index -1, so DrivePulse sees a change and sends the first pulse.
        drivenPulse_ = -1;
        DrivePulse();
        r.felt = device_ != nullptr;
    }
    if (keepsPlayLog_) playLog_.push_back(r);
}

void HapticEngine::Stop() {
    if (clip_ && device_) device_->StopRumble();
    clip_.reset();
    owner_ = nullptr;
    drivenPulse_ = -1;
}

void HapticEngine::Stop(const void* owner) {
    if (clip_ && owner_ == owner) Stop();
}

float HapticEngine::currentStrength() const {
    if (!clip_) return 0.0f;
    const int pulse = clip_->PulseAt(position_);
    return pulse < 0 ? 0.0f : clip_->pulses()[static_cast<size_t>(pulse)].strength;
}

void HapticEngine::DrivePulse() {
    const int pulse = clip_->PulseAt(position_);
    // A pulse is sent once, on the frame it is entered; sending it each frame would restart it.
    if (pulse == drivenPulse_) return;
    drivenPulse_ = pulse;
    if (!device_ || pulse < 0) return;
    const HapticPulse& p = clip_->pulses()[static_cast<size_t>(pulse)];
    if (p.strength <= 0.0f) {
        device_->StopRumble();
        return;
    }
    // The device times the pulse itself; the frame only moves to the next one.
    float start = 0.0f;
    for (int i = 0; i < pulse; ++i) start += clip_->pulses()[static_cast<size_t>(i)].duration;
    // Sends what is left of the pulse, as a frame may land inside it: entering a pulse that spans
    // 0.16 to 0.24 s at 0.17 s asks for 0.07 s.
    if (!device_->Rumble(p.strength, start + p.duration - position_))
        Log::Warning("The haptic device refused a pulse of {0}", clip_->name());
}

void HapticEngine::EndFrame(Engine& engine) {
    if (!clip_) return;
    if (!switchOn_) {
        Stop();
        return;
    }
    position_ += engine.time.unscaledDeltaTime;
    if (position_ >= clip_->length()) {
        Stop();
        return;
    }
    DrivePulse();
}

}  // namespace eng
