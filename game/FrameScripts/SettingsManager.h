#pragma once
// SettingsManager: the settings panel. Two volume sliders drive the mixer's
// "MusicVolume" and "SFXVolume" (in decibels, 20 × log10 of the linear slider
// value; a value of 0 gives the mixer's silence, -80 dB) and are kept in the
// stored settings; the haptics button flips the global haptics switch and is
// kept under "haptic". The panel pops in and out, and every close forwards
// both volumes to the tournament platform.
//
// The stored values reach the mixer and the switch when the manager awakes;
// the panel's controls may be made then or the first time the panel is shown
// (makePanel), taking the values the manager holds.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UiEvent.h"

namespace eng {
class Engine;
class AudioMixer;
class AudioSource;
class CanvasGroup;
class GameObject;
class HapticSource;
class Slider;
class UiImage;
}  // namespace eng

namespace pegfall {

// The game's global haptics switch: while it is off no haptic pulse plays.
struct HapticsSwitch {
    bool enabled(eng::Engine& engine) const;
    void SetEnabled(eng::Engine& engine, bool on) const;
};

class SettingsManager : public eng::Component {
public:
    // Raised after each press of the haptics button with the new state.
    class ToggleEvent : public eng::UiEvent<bool> {};

    // The panel's canvas: faded, activated on open and deactivated after close.
    eng::Ref<eng::CanvasGroup> canvasgroup;
    // The panel body, whose scale pops in and out.
    eng::Ref<eng::GameObject> settingsimage;
    // The icon of the haptics button, and its art for on and off.
    eng::Ref<eng::UiImage> haptic;
    std::string onSprite;
    std::string offSprite;
    // Linear volumes; their ranges are set by the scene.
    eng::Ref<eng::Slider> musicSlider;
    eng::Ref<eng::Slider> sfxSlider;
    // The volumes last applied (what the sliders hold once they are made).
    // Without sliders at the manager's waking, the stored values are taken
    // into [0, 1], the range of the panel's sliders, as the sliders would
    // take them (a value that is not a finite number is 0).
    float musicVolume = 1.0f;
    float sfxVolume = 1.0f;
    // Makes the panel's controls and sets the references above, the first
    // time the panel is shown; empty when the scene made them with the
    // manager. It runs once.
    std::function<void(SettingsManager&)> makePanel;
    // Exposes "MusicVolume" and "SFXVolume" in decibels.
    std::shared_ptr<eng::AudioMixer> audioMixer;
    // (The engine's instance is instance(engine), below.)
    bool isOn = true;
    HapticsSwitch camhaptic;
    ToggleEvent OnToggleStateChanged;
    // The click sound and the click pulse of the panel's controls.
    eng::Ref<eng::AudioSource> UISFX;
    eng::Ref<eng::HapticSource> UIHapatic;

    static constexpr const char* hapticKey = "haptic";
    static constexpr const char* musicKey = "MusicVolume";
    static constexpr const char* sfxKey = "SFXVolume";

    // The first settings panel created that is still alive, or nullptr.
    static SettingsManager* instance(const eng::Engine& engine);

    void ShowSettings();
    void closesettings();
    void Toggle();
    void SetToggleState(bool on);
    void SetMusicVolume(float volume);
    void SetSFXVolume(float volume);

    // The mixer level for a linear volume: 20 × log10(volume), and the
    // mixer's silence (-80 dB) for 0, for anything quieter than that, and
    // for a value that is not a number.
    static float VolumeToDecibels(float volume);

    void Awake() override;

private:
    // Runs makePanel once, then gives the new controls the manager's state.
    void MakePanel();
    // Shows the held state on the controls made so far and connects the
    // sliders to the volumes.
    void ShowStateOnControls();
    void ApplyVolume(const char* parameter, float volume, float& held);
    void ClickFeedback();
    void FinishClose();

    // The state the haptics icon shows: set once a stored 0 or 1 was read or
    // the state was set (any other stored value leaves the icon as made).
    std::optional<bool> iconOn_;
};

}  // namespace pegfall
