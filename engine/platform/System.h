#pragma once
// What the engine asks of the system besides files and the clock: the
// user's preferred locales, the user's data folder and opening a URL with
// the system's handler.
//
// A program with devices answers through SDL (SdlSystem.cpp, with the SDL
// window, sound, haptics and drawing in the same library); a program built
// without them, such as the aim bot's planner, links NoDevices.cpp instead:
// no locale preference, no user folder, no URL opened, no sound device and
// no haptic device. Each program links exactly one of the two.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace eng::system {

// Locale tags ("de-DE", "fr"), most preferred first; empty when unknown.
std::vector<std::string> PreferredLocales();

// The user's data folder for the application, or nothing with the reason
// in `error`.
std::optional<std::filesystem::path> UserDataFolder(const char* organisation, const char* application,
                                                    std::string& error);

// Hands a checked URL to the system's handler; false with the reason in
// `error` when it could not.
bool OpenUrl(const std::string& url, std::string& error);

}  // namespace eng::system
