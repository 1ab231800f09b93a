// The devices and system answers of a program built without SDL (the aim
// bot's planner): it plays headless matches only, so there is no sound or
// haptic device to open, no locale preference beyond the environment's, no
// user data folder (a folder must be given) and no URL handler. See
// System.h.

#include "engine/audio/AudioDevice.h"
#include "engine/haptics/HapticDevice.h"
#include "engine/platform/System.h"

namespace eng {

namespace {
constexpr const char* kNoDevices = "this program is built without devices";
}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(int, std::string& error) {
    error = kNoDevices;
    return nullptr;
}

AudioDevice::~AudioDevice() = default;

int AudioDevice::QueuedFrames() const { return 0; }

void AudioDevice::Queue(const float*, int) {}

std::unique_ptr<HapticDevice> HapticDevice::Open(std::string& error) {
    error = kNoDevices;
    return nullptr;
}

HapticDevice::~HapticDevice() = default;

bool HapticDevice::Rumble(float, float) { return false; }

void HapticDevice::StopRumble() {}

namespace system {

std::vector<std::string> PreferredLocales() { return {}; }

std::optional<std::filesystem::path> UserDataFolder(const char*, const char*, std::string& error) {
    error = kNoDevices;
    return std::nullopt;
}

bool OpenUrl(const std::string&, std::string& error) {
    error = kNoDevices;
    return false;
}

}  // namespace system

}  // namespace eng
