/*
 * Wraps one SDL haptic device for simple rumble. Open starts SDL's haptic subsystem and keeps the
 * first device that both supports and initialises rumble; the destructor undoes both steps.
 */
#include "engine/haptics/HapticDevice.h"

#include <SDL.h>

#include <cmath>

namespace eng {

std::unique_ptr<HapticDevice> HapticDevice::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (!haptic) continue;
        if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
            // The constructor is private, so make_unique could not reach it.
            std::unique_ptr<HapticDevice> device(new HapticDevice());
            device->haptic_ = haptic;
            const char* name = SDL_HapticName(i);
            device->name_ = name ? name : "haptic device";
            return device;
        }
        SDL_HapticClose(haptic);
    }
    error = "no haptic device with rumble";
    // SDL counts subsystem starts, so a failed Open must give its own back.
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    return nullptr;
}

HapticDevice::~HapticDevice() {
    // The device closes before the subsystem it belongs to.
    SDL_HapticClose(static_cast<SDL_Haptic*>(haptic_));
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

bool HapticDevice::Rumble(float strength, float seconds) {
    // At least 1 ms, so a tiny remainder never rounds to 0; 0.015 s becomes 15 ms.
    const Uint32 ms = static_cast<Uint32>(std::lround(std::fmax(seconds, 0.001f) * 1000.0f));
    return SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(haptic_), strength, ms) == 0;
}

void HapticDevice::StopRumble() { SDL_HapticRumbleStop(static_cast<SDL_Haptic*>(haptic_)); }

}  // namespace eng
