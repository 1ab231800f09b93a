// The settings panel in the start menu, through real clicks and slider
// presses: the stored values at creation, the mixer levels, the haptics
// switch, the panel made when first shown with the state the manager holds,
// the pop-in and pop-out, and the volumes handed to the platform.

#include <gtest/gtest.h>

#include <limits>

#include "FrontendFixture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/haptics/Haptics.h"
#include "engine/render/ArtLibrary.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiImage.h"
#include "game/FrameScripts/SettingsManager.h"
#include "game/scenes/GameScene.h"
#include "game/tournament/TournamentService.h"

namespace {

using frontend_test::FrontendTest;
using pegfall::SettingsManager;

class SettingsTest : public FrontendTest {
protected:
    // Looked up on each call, because a launch or a scene change puts another manager in place. It
    // throws because the fatal gtest assertions only work in functions returning void.
    SettingsManager& panel() {
        SettingsManager* found = SettingsManager::instance(*engine);
        if (!found) throw std::runtime_error("no settings panel");
        return *found;
    }
    float Mixer(const char* parameter) {
        // No test expects 1234, so a parameter that is not found and leaves the value untouched
        // cannot pass for a real level.
        float value = 1234.0f;
        EXPECT_TRUE(engine->Service<eng::AudioEngine>().mixer()->GetFloat(parameter, value));
        return value;
    }
    // The pop-in is over after 0.3 s, so at 0.35 s the controls stand at their full size and a
    // press computed from their rectangles lands where it should.
    void Open() {
        Click("SettingsButton");
        Seconds(0.35f);
    }
    // A press on the slider at `fraction` of its length.
    void PressSlider(const char* name, float fraction) {
        const eng::RectF rect = Object(name).GetComponent<eng::RectTransform>()->ScreenRect();
        const eng::Vec2 at{rect.x + rect.width * fraction, rect.y + rect.height * 0.5f};
        Pointer(at, true, false);
        Pointer(at, false, true);
    }
    // A press at `from` of the slider's length dragged to `to` (beyond its ends allowed).
    void DragSlider(const char* name, float from, float to) {
        // The rectangle is read once, before the press. The drag passes the midpoint first: from
        // 0.3 to -0.2 it goes through 0.05, still on the slider, and then beyond the left end. The
        // release repeats the last position and so adds no movement.
        const eng::RectF rect = Object(name).GetComponent<eng::RectTransform>()->ScreenRect();
        const float y = rect.y + rect.height * 0.5f;
        Pointer({rect.x + rect.width * from, y}, true, false);
        Pointer({rect.x + rect.width * (from + to) * 0.5f, y}, false, false);
        Pointer({rect.x + rect.width * to, y}, false, false);
        Pointer({rect.x + rect.width * to, y}, false, true);
    }
    // Counts over the whole log, clicks from opening the panel included, so a test has to compare
    // with a count taken earlier.
    int Clicks() {
        int count = 0;
        for (const eng::AudioPlayRecord& record : engine->Service<eng::AudioEngine>().playLog())
            if (record.clipName() == "UIClick") ++count;
        return count;
    }
    // Returns the live log, not a copy. A test must store the size before it acts in order to find
    // its own records.
    const eng::RingLog<eng::HapticPlayRecord>& Pulses() { return engine->Service<eng::HapticEngine>().playLog(); }
};

TEST_F(SettingsTest, AFirstRunIsFullVolumeWithHapticsOnAndWritesBothVolumes) {
    EXPECT_TRUE(panel().isOn);
    EXPECT_TRUE(eng::Haptics::IsEnabled(*engine));
    EXPECT_FLOAT_EQ(panel().musicVolume, 1.0f);
    EXPECT_FLOAT_EQ(panel().sfxVolume, 1.0f);
    EXPECT_FLOAT_EQ(Mixer("MusicVolume"), 0.0f);
    EXPECT_FLOAT_EQ(Mixer("SFXVolume"), 0.0f);
    // HasKey tells a written 1.0 from a fallback returned for a missing key, which the reads below
    // could not do alone.
    ASSERT_TRUE(settings().HasKey(SettingsManager::musicKey));
    ASSERT_TRUE(settings().HasKey(SettingsManager::sfxKey));
    EXPECT_FLOAT_EQ(settings().GetFloat(SettingsManager::musicKey), 1.0f);
    EXPECT_FLOAT_EQ(settings().GetFloat(SettingsManager::sfxKey), 1.0f);
    // Nothing of the panel is made before it is first shown.
    EXPECT_FALSE(panel().canvasgroup);
    EXPECT_FALSE(panel().musicSlider);
    EXPECT_EQ(scene().Find("SettingsPanel"), nullptr);
    // Shown, its controls hold the manager's state; closed again, it is
    // inactive and its body at scale 0.
    Open();
    EXPECT_EQ(panel().haptic->sprite, panel().onSprite);
    EXPECT_FLOAT_EQ(panel().musicSlider->value(), 1.0f);
    EXPECT_FLOAT_EQ(panel().sfxSlider->value(), 1.0f);
    Click("CloseSettings");
    Seconds(0.5f);
    EXPECT_FALSE(panel().canvasgroup->gameObject().activeSelf());
    EXPECT_EQ(panel().settingsimage->transform.localScale(), (eng::Vec3{0, 0, 0}));
    // Nothing was written or told by showing: the volumes are as stored.
    EXPECT_FLOAT_EQ(settings().GetFloat(SettingsManager::musicKey), 1.0f);
    EXPECT_FLOAT_EQ(Mixer("MusicVolume"), 0.0f);
}

TEST_F(SettingsTest, StoredValuesComeBackAtTheNextLaunch) {
    settings().SetInt(SettingsManager::hapticKey, 0);
    settings().SetFloat(SettingsManager::musicKey, 0.1f);
    settings().SetFloat(SettingsManager::sfxKey, 0.01f);
    // Saved before the launch so that the next run finds the values. A volume v becomes 20 *
    // log10(v) decibels: 0.1 gives -20 and 0.01 gives -40.
    settings().Save();
    Launch();
    EXPECT_FALSE(panel().isOn);
    EXPECT_FALSE(eng::Haptics::IsEnabled(*engine));
    EXPECT_NEAR(Mixer("MusicVolume"), -20.0f, 1e-4f);
    EXPECT_NEAR(Mixer("SFXVolume"), -40.0f, 1e-4f);
    Open();
    EXPECT_EQ(panel().haptic->sprite, panel().offSprite);
    EXPECT_FLOAT_EQ(panel().musicSlider->value(), 0.1f);
    EXPECT_FLOAT_EQ(panel().sfxSlider->value(), 0.01f);
}

TEST_F(SettingsTest, StoredVolumesOutsideTheSliderRangeAreClampedBeforeTheMixerSeesThem) {
    // NaN compares false with every number, so a range check can let it through; here it has to
    // end as 0, which is silence. The 7.0 comes down to 1. Both corrected values are also written
    // back to the store.
    settings().SetFloat(SettingsManager::musicKey, std::numeric_limits<float>::quiet_NaN());
    settings().SetFloat(SettingsManager::sfxKey, 7.0f);
    settings().Save();
    Launch();
    EXPECT_FLOAT_EQ(panel().musicVolume, 0.0f);
    EXPECT_FLOAT_EQ(Mixer("MusicVolume"), eng::kSilenceDecibels);
    // The fallback of -1 separates a stored 0 from a key that is absent.
    EXPECT_FLOAT_EQ(settings().GetFloat(SettingsManager::musicKey, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(panel().sfxVolume, 1.0f);
    EXPECT_FLOAT_EQ(Mixer("SFXVolume"), 0.0f);
    EXPECT_FLOAT_EQ(settings().GetFloat(SettingsManager::sfxKey), 1.0f);
    // The sliders, made when the panel is shown, hold the same.
    Open();
    EXPECT_FLOAT_EQ(panel().musicSlider->value(), 0.0f);
    EXPECT_FLOAT_EQ(panel().sfxSlider->value(), 1.0f);
}

TEST_F(SettingsTest, AStoredHapticOfTwoLeavesTheIconAndTheSwitchAsTheSceneMadeThem) {
    settings().SetInt(SettingsManager::hapticKey, 2);
    settings().Save();
    // Haptics are switched off on the new engine so that an untouched switch can be seen: a
    // manager that took 2 for "on" would have enabled them. The manager's own isOn is still true,
    // so the two differ until the next press.
    Launch([](eng::Engine& next) { eng::Haptics::SetEnabled(next, false); });
    EXPECT_TRUE(panel().isOn);
    EXPECT_FALSE(eng::Haptics::IsEnabled(*engine));
    EXPECT_EQ(settings().GetInt(SettingsManager::hapticKey), 2);
    Open();
    EXPECT_EQ(panel().haptic->sprite, std::string(eng::art::kCircle));
    // The next press turns haptics off and keeps 0.
    Click("HapticsButton");
    EXPECT_FALSE(panel().isOn);
    EXPECT_EQ(settings().GetInt(SettingsManager::hapticKey), 2 - 2);
    EXPECT_EQ(panel().haptic->sprite, panel().offSprite);
}

TEST_F(SettingsTest, EachHapticsPressStoresSavesClicksAndTellsSubscribers) {
    std::vector<bool> told;
    panel().OnToggleStateChanged.AddListener([&told](bool on) { told.push_back(on); });
    Open();
    // Both counts are taken after Open, so that whatever opening the panel plays is left out.
    const int clicksBefore = Clicks();
    const size_t pulsesBefore = Pulses().size();

    Click("HapticsButton");
    EXPECT_FALSE(eng::Haptics::IsEnabled(*engine));
    // Opens the store afresh from the folder, which shows that the press saved the value and did
    // not only change it in memory.
    EXPECT_EQ(eng::StoredSettings(folder.path).GetInt(SettingsManager::hapticKey, -1), 0);
    EXPECT_EQ(panel().haptic->sprite, panel().offSprite);

    Click("HapticsButton");
    EXPECT_TRUE(eng::Haptics::IsEnabled(*engine));
    EXPECT_EQ(eng::StoredSettings(folder.path).GetInt(SettingsManager::hapticKey, -1), 1);
    EXPECT_EQ(panel().haptic->sprite, panel().onSprite);

    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    EXPECT_EQ(Clicks() - clicksBefore, 2);
    // Both presses asked for the click pulse; the second came while haptics were off.
    ASSERT_EQ(Pulses().size() - pulsesBefore, 2u);
    // The pulse is asked for before the switch changes. The first press therefore still passes
    // while it turns haptics off, and the second is held back although it turns them on.
    EXPECT_TRUE(Pulses()[pulsesBefore].passed);
    EXPECT_FALSE(Pulses()[pulsesBefore + 1].passed);
}

TEST_F(SettingsTest, SlidersSetTheMixerInDecibelsAndZeroIsSilence) {
    Open();
    PressSlider("MusicSlider", 0.5f);
    EXPECT_NEAR(panel().musicSlider->value(), 0.5f, 0.01f);
    // The tolerance follows from the slider's: 0.49 is about -6.20 dB and 0.51 about -5.85 dB,
    // both within 0.2 of -6.02.
    EXPECT_NEAR(Mixer("MusicVolume"), -6.02f, 0.2f);
    EXPECT_NEAR(settings().GetFloat(SettingsManager::musicKey), panel().musicSlider->value(), 1e-6f);
    // The platform hears of it only when the panel closes.
    EXPECT_FLOAT_EQ(platform->MusicVolume(), 1.0f);

    // Ends left of the slider, where the value has to stop at 0 instead of going negative.
    DragSlider("EffectsSlider", 0.3f, -0.2f);
    EXPECT_FLOAT_EQ(panel().sfxSlider->value(), 0.0f);
    EXPECT_FLOAT_EQ(Mixer("SFXVolume"), eng::kSilenceDecibels);
    EXPECT_FLOAT_EQ(settings().GetFloat(SettingsManager::sfxKey, -1.0f), 0.0f);

    Click("CloseSettings");
    EXPECT_NEAR(platform->MusicVolume(), panel().musicSlider->value(), 1e-6f);
    EXPECT_FLOAT_EQ(platform->SfxVolume(), 0.0f);
}

TEST_F(SettingsTest, TheLevelForAVolume) {
    EXPECT_FLOAT_EQ(SettingsManager::VolumeToDecibels(1.0f), 0.0f);
    EXPECT_NEAR(SettingsManager::VolumeToDecibels(0.5f), -6.0206f, 1e-3f);
    EXPECT_NEAR(SettingsManager::VolumeToDecibels(0.1f), -20.0f, 1e-4f);
    EXPECT_NEAR(SettingsManager::VolumeToDecibels(0.01f), -40.0f, 1e-4f);
    EXPECT_FLOAT_EQ(SettingsManager::VolumeToDecibels(0.0f), eng::kSilenceDecibels);
    // The formula would give -120 dB here, but so small a volume already counts as silence. Zero
    // and negative volumes have no logarithm and must be caught before it is taken.
    EXPECT_FLOAT_EQ(SettingsManager::VolumeToDecibels(1e-6f), eng::kSilenceDecibels);
    EXPECT_FLOAT_EQ(SettingsManager::VolumeToDecibels(-0.5f), eng::kSilenceDecibels);
}

TEST_F(SettingsTest, ClosingWithoutAChangeStillForwardsBothVolumes) {
    // The platform is given levels that differ from the manager's 1.0, so the checks below pass
    // only if closing sends both volumes even though no slider moved.
    pegfall::TournamentService::SetPlatformMusicVolume(0.3f);
    pegfall::TournamentService::SetPlatformSfxVolume(0.4f);
    Open();
    Click("CloseSettings");
    EXPECT_FLOAT_EQ(platform->MusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(platform->SfxVolume(), 1.0f);
}

TEST_F(SettingsTest, ThePanelPopsInAndOut) {
    Click("SettingsButton");
    EXPECT_TRUE(panel().canvasgroup->gameObject().activeSelf());
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(panel().canvasgroup->alpha, 1.0f);
    Seconds(0.1f);
    EXPECT_EQ(panel().settingsimage->transform.localScale(), (eng::Vec3{1, 1, 1}));

    Click("CloseSettings");
    // The fade is shorter than the shrinking. Halfway through the close the panel is already
    // invisible but must stay active, or the body's tween would be cut off.
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(panel().canvasgroup->alpha, 0.0f);
    // The body shrinks for 0.4 s; the panel goes inactive at its end.
    EXPECT_TRUE(panel().canvasgroup->gameObject().activeSelf());
    EXPECT_GT(panel().settingsimage->transform.localScale().x, 0.0f);
    Seconds(0.2f);
    EXPECT_FALSE(panel().canvasgroup->gameObject().activeSelf());
    EXPECT_EQ(panel().settingsimage->transform.localScale(), (eng::Vec3{0, 0, 0}));

    // Opened again during a close, it stays open.
    Click("SettingsButton");
    Seconds(0.35f);
    // Both methods are called directly to get a reopening three frames into the close. The 0.6 s
    // wait outlasts the 0.4 s of shrinking, so an ending left over from the close would show up as
    // an inactive panel or a body at scale 0.
    panel().closesettings();
    Frames(3);
    panel().ShowSettings();
    Seconds(0.6f);
    EXPECT_TRUE(panel().canvasgroup->gameObject().activeSelf());
    EXPECT_EQ(panel().settingsimage->transform.localScale(), (eng::Vec3{1, 1, 1}));
}

}  // namespace

namespace {

// Adds nothing; it gives the match tests their own suite name while they keep the helpers above.
class GameSceneSettingsTest : public SettingsTest {};

TEST_F(GameSceneSettingsTest, TheMatchHasItsOwnPanelOverTheSameStoredVolumes) {
    Open();
    PressSlider("MusicSlider", 0.5f);
    const float chosen = panel().musicSlider->value();
    Click("CloseSettings");
    // The scene has to be registered before the match starts, since starting it loads that scene.
    // The frames after it let the change of scene finish.
    pegfall::RegisterGameScene(engine->scenes);
    platform->StartMatch(0x2A);
    Frames(3);
    ASSERT_EQ(ActiveScene(), game::SceneNames::Game);
    // The menu's panel went with its scene; the match's took its place.
    ASSERT_NE(SettingsManager::instance(*engine), nullptr);
    // Compares the scenes by address: the instance must belong to the active scene, not be one
    // left over from the menu.
    EXPECT_EQ(&SettingsManager::instance(*engine)->scene(), &scene());
    EXPECT_FLOAT_EQ(panel().musicVolume, chosen);
    EXPECT_NEAR(Mixer("MusicVolume"), -6.02f, 0.2f);

    Click("OpenSettings");
    Seconds(0.35f);
    EXPECT_FLOAT_EQ(panel().musicSlider->value(), chosen);
    // Runs from the middle through 0 to half a length beyond the left end, so the volume stops at
    // 0.
    DragSlider("MusicSlider", 0.5f, -0.5f);
    EXPECT_FLOAT_EQ(Mixer("MusicVolume"), eng::kSilenceDecibels);
    Click("CloseSettings");
    // Checked before any wait: the platform hears of the volume at the press on close, not when
    // the panel has finished shrinking.
    EXPECT_FLOAT_EQ(platform->MusicVolume(), 0.0f);
    Seconds(0.5f);
    EXPECT_FALSE(panel().canvasgroup->gameObject().activeSelf());
}

}  // namespace
