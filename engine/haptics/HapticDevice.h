#pragma once
// An SDL haptic device that can rumble (a phone's vibrator on Android).

#include <memory>
#include <string>

namespace eng {

class HapticDevice {
public:
    // Opens the first device with rumble, or returns nullptr with the reason.
    static std::unique_ptr<HapticDevice> Open(std::string& error);
    ~HapticDevice();
    HapticDevice(const HapticDevice&) = delete;
    HapticDevice& operator=(const HapticDevice&) = delete;

    // Rumbles at strength [0, 1] for `seconds`; false when the device refused.
    bool Rumble(float strength, float seconds);
    void StopRumble();
    const std::string& name() const { return name_; }

private:
    HapticDevice() = default;
    void* haptic_ = nullptr;
    std::string name_;
};

}  // namespace eng
