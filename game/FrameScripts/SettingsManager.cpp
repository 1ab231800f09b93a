/*
 * Keeps the player's music volume, effects volume and haptics switch, and runs the settings panel
 * that edits them. Awake reads the stored values and applies them; after that a slider change goes
 * through ApplyVolume, which updates the held value, the mixer and the store together. The panel's
 * controls may be built as late as the first ShowSettings, so code that touches a control checks
 * that it exists. Opening and closing are tweens on real time, and the match pause ends only in
 * FinishClose.
 */
#include "game/FrameScripts/SettingsManager.h"
#include "engine/math/FloatMath.h"

#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/haptics/HapticSource.h"
#include "engine/haptics/Haptics.h"
#include "engine/storage/StoredSettings.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiTweens.h"
#include "game/GameScripts/MatchPause.h"
#include "game/tournament/TournamentService.h"

namespace pegfall {

// The instance is kept per engine, and is null until an Awake has registered one.
SettingsManager* SettingsManager::instance(const eng::Engine& engine) { return engine.instances.Get<SettingsManager>(); }

bool HapticsSwitch::enabled(eng::Engine& engine) const { return eng::Haptics::IsEnabled(engine); }

void HapticsSwitch::SetEnabled(eng::Engine& engine, bool on) const { eng::Haptics::SetEnabled(engine, on); }

// Full volume gives 0 dB, 0.5 about -6 dB and 0.1 gives -20 dB; very small volumes stop at the
// silence level.
float SettingsManager::VolumeToDecibels(float volume) {
    // log10 of 0 is -infinity and of a negative value NaN: both mean silence.
    if (!(volume > 0.0f)) return eng::kSilenceDecibels;
    const float decibels = 20.0f * eng::math::Log10(volume);
    return decibels < eng::kSilenceDecibels ? eng::kSilenceDecibels : decibels;
}

namespace {

// A stored volume as the panel's sliders (0 to 1) would hold it.
float VolumeInSliderRange(float volume) {
    // Must come first: NaN fails both comparisons below and would be returned unchanged. Infinity
    // also becomes 0, while 1.7 becomes 1.
    if (!std::isfinite(volume)) return 0.0f;
    return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

}  // namespace

void SettingsManager::Awake() {
    // The first manager to wake keeps the place; a later one does not replace it.
    if (!instance(engine())) engine().instances.Set(this);

    eng::StoredSettings& settings = eng::StoredSettings::Of(engine());
    const int stored = settings.GetInt(hapticKey, 1);
    // Any other stored value leaves the icon and the switch as the scene set them.
    if (stored == 0 || stored == 1) {
        isOn = stored == 1;
        // Remembered apart from isOn so that a panel built later can show the right icon; it stays
        // empty when the stored value was neither 0 nor 1.
        iconOn_ = isOn;
        camhaptic.SetEnabled(engine(), isOn);
    }

    // The sliders clamp the stored values to their ranges; the mixer gets what they hold.
    const float storedMusic = settings.GetFloat(musicKey, 1.0f);
    const float storedSfx = settings.GetFloat(sfxKey, 1.0f);
    // The sliders are set before ShowStateOnControls attaches their listeners, so the volumes are
    // applied by the explicit calls below. Those also write the clamped value back to the store.
    if (musicSlider) musicSlider->SetValue(storedMusic);
    if (sfxSlider) sfxSlider->SetValue(storedSfx);
    SetMusicVolume(musicSlider ? musicSlider->value() : VolumeInSliderRange(storedMusic));
    SetSFXVolume(sfxSlider ? sfxSlider->value() : VolumeInSliderRange(storedSfx));
    ShowStateOnControls();
}

// Builds the controls once. The callable is moved out and cleared before it runs, as a moved-from
// object need not test as empty; later openings then return early and attach no second set of
// listeners.
void SettingsManager::MakePanel() {
    if (!makePanel) return;
    const auto make = std::move(makePanel);
    makePanel = nullptr;
    make(*this);
    // Uses the held volumes and not the stored ones read in Awake, since they may have changed
    // before the panel existed.
    if (musicSlider) musicSlider->SetValue(musicVolume);
    if (sfxSlider) sfxSlider->SetValue(sfxVolume);
    ShowStateOnControls();
}

void SettingsManager::ShowStateOnControls() {
    // Zero scale and zero alpha are where the opening tweens of ShowSettings start from.
    if (settingsimage) settingsimage->transform.SetLocalScale({0.0f, 0.0f, 0.0f});
    if (canvasgroup) canvasgroup->alpha = 0.0f;
    if (haptic && iconOn_) haptic->sprite = *iconOn_ ? onSprite : offSprite;
    eng::Ref<SettingsManager> self(this);
    if (musicSlider)
        musicSlider->onValueChanged.AddListener([self](float v) {
            if (self) self->SetMusicVolume(v);
        });
    if (sfxSlider)
        sfxSlider->onValueChanged.AddListener([self](float v) {
            if (self) self->SetSFXVolume(v);
        });
}

void SettingsManager::SetMusicVolume(float volume) { ApplyVolume(musicKey, volume, musicVolume); }

void SettingsManager::SetSFXVolume(float volume) { ApplyVolume(sfxKey, volume, sfxVolume); }

// The one name serves as both mixer parameter and settings key. The mixer gets decibels but the
// store keeps the linear volume, because Awake feeds it back to a slider: 0.5 stored as -6 dB
// would come back clamped to 0.
void SettingsManager::ApplyVolume(const char* parameter, float volume, float& held) {
    // Refused before anything is written, so the held value, the mixer and the store keep the last
    // good volume.
    if (std::isnan(volume)) {
        eng::Log::Error("Settings: {0} refused a volume that is not a number", parameter);
        return;
    }
    held = volume;
    if (audioMixer) audioMixer->SetFloat(parameter, VolumeToDecibels(volume));
    eng::StoredSettings::Of(engine()).SetFloat(parameter, volume);
}

// The flip happens here because SetToggleState does not write isOn. Listeners are told last, when
// the icon, the store and the switch already agree.
void SettingsManager::Toggle() {
    ClickFeedback();
    isOn = !isOn;
    SetToggleState(isOn);
    OnToggleStateChanged.Invoke(isOn);
}

void SettingsManager::SetToggleState(bool on) {
    eng::StoredSettings& settings = eng::StoredSettings::Of(engine());
    iconOn_ = on;
    if (haptic) haptic->sprite = on ? onSprite : offSprite;
    settings.SetInt(hapticKey, on ? 1 : 0);
    settings.Save();
    camhaptic.SetEnabled(engine(), on);
}

void SettingsManager::ShowSettings() {
    // Has to come first, since canvasgroup and settingsimage may not exist until the panel is
    // built.
    MakePanel();
    ClickFeedback();
    // In a match, the match stands still while the panel is open.
    if (MatchPause* pause = scene().FindObjectOfType<MatchPause>()) pause->SettingsOpened();
    eng::TweenRunner& tweens = engine().tweens;
    if (canvasgroup) {
        // A close still under way would deactivate the panel after it opened.
        tweens.Kill(canvasgroup.Get());
        canvasgroup->gameObject().SetActive(true);
        // The panel's own motion runs on real time: it opens over a paused match.
        eng::DoFade(tweens, *canvasgroup, 1.0f, 0.2f).SetRealTime();
    }
    if (settingsimage) {
        // The closing tween on this transform calls FinishClose when it completes; left running,
        // it would hide the reopened panel and end the pause.
        tweens.Kill(&settingsimage->transform);
        eng::DoLocalScale(tweens, settingsimage->transform, {1.0f, 1.0f, 1.0f}, 0.3f)
            .SetEase(eng::Ease::OutExpo)
            .SetRealTime();
    }
}

// The fade takes 0.2 s and the shrink 0.4 s, so a fully open panel is invisible by half scale.
// FinishClose waits for the shrink, or runs at once when there is no image to shrink.
void SettingsManager::closesettings() {
    ClickFeedback();
    eng::TweenRunner& tweens = engine().tweens;
    eng::Ref<SettingsManager> self(this);
    if (settingsimage) {
        tweens.Kill(&settingsimage->transform);
        eng::DoLocalScale(tweens, settingsimage->transform, {0.0f, 0.0f, 0.0f}, 0.4f)
            .SetEase(eng::Ease::Linear)
            .SetRealTime()
            .OnComplete([self] {
                if (self) self->FinishClose();
            });
    } else {
        FinishClose();
    }
    if (canvasgroup) {
        tweens.Kill(canvasgroup.Get());
        eng::DoFade(tweens, *canvasgroup, 0.0f, 0.2f).SetRealTime();
    }
    // The platform hears of the volumes once per closing, not at each step of a drag.
    if (musicSlider) TournamentService::SetPlatformMusicVolume(musicSlider->value());
    if (sfxSlider) TournamentService::SetPlatformSfxVolume(sfxSlider->value());
}

void SettingsManager::FinishClose() {
    if (MatchPause* pause = scene().FindObjectOfType<MatchPause>()) pause->SettingsClosed();
    if (canvasgroup) canvasgroup->gameObject().SetActive(false);
    // Covers the path without a closing tween too, so the next opening grows from zero.
    if (settingsimage) settingsimage->transform.SetLocalScale({0.0f, 0.0f, 0.0f});
}

void SettingsManager::ClickFeedback() {
    if (UISFX) UISFX->Play();
    if (UIHapatic) UIHapatic->Play();
}

}  // namespace pegfall
