/*
 * Builds the end-of-match summary as a tree of UI objects and wires its parts into one
 * ScoreScreen, which does the showing later. The helpers at the top make the elements and hand
 * back a reference or fill in the caller's Ref, so AddScoreScreen reads as a layout from top to
 * bottom. The component sits on a root that stays active, while the backdrop and the screen that
 * holds the panel start inactive. Clicks on the two buttons come back into the same ScoreScreen.
 * Positions inside the panel are measured from the top centre of the parent element.
 */
#include "game/FrameScripts/ScoreScreenTemplate.h"

#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthClips.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/haptics/HapticClip.h"
#include "engine/haptics/HapticSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/FrameScripts/ScoreScreen.h"
#include "game/FrameScripts/SummaryMusic.h"
#include "game/FrameScripts/SummarySkip.h"
#include "game/FrameScripts/timereffect.h"
#include "game/GameScripts/GameManager.h"
#include "game/scenes/GameScene.h"
#include "game/tournament/PlatformUi.h"

namespace pegfall {

namespace {

// The second argument keeps the backdrop partly see-through, so the scene stays visible behind the
// panel; the other colours leave it out.
constexpr eng::Color kBackdrop = eng::Color::Hex(0x000000, 0.65f);
constexpr eng::Color kPanel = eng::Color::Hex(0x1B2A49);
constexpr eng::Color kBlock = eng::Color::Hex(0x24395F);
constexpr eng::Color kCaption = eng::Color::Hex(0xB8C4D6);
constexpr eng::Color kValue = eng::Color::Hex(0xFFFFFF);
constexpr eng::Color kFinal = eng::Color::Hex(0xFFD166);
constexpr eng::Color kBadge = eng::Color::Hex(0xEF476F);
constexpr eng::Color kButton = eng::Color::Hex(0x06D6A0);
constexpr eng::Color kButtonText = eng::Color::Hex(0x10202F);

// An element centred `at.y` units below its parent's top centre (x to the right).
eng::GameObject& Element(eng::Scene& scene, eng::GameObject& parent, const std::string& name, eng::Vec2 at,
                         eng::Vec2 size) {
    return platform_ui::Element(scene, parent, name, platform_ui::FromTop(at, size)).gameObject();
}

// The Fill() passed here is platform_ui's layout, not the colour helper below that shares its
// name.
eng::GameObject& Covering(eng::Scene& scene, eng::GameObject& parent, const std::string& name) {
    return platform_ui::Element(scene, parent, name, platform_ui::Fill()).gameObject();
}

// Adds a new image on every call, so use it once per object. The returned reference lets a caller
// chain Rounded or change raycastTarget.
eng::UiImage& Fill(eng::GameObject& object, eng::Color color) {
    eng::UiImage& image = *object.AddComponent<eng::UiImage>();
    image.color = color;
    return image;
}

// The game's rounded, raised face (see platform_ui::StyleButton) on a
// panel, a block or a button; its colour stays true over the face.
eng::UiImage& Rounded(eng::UiImage& image, float corner = 30.0f) {
    // The corner is written after the style, so the caller's size wins over one the style may set.
    platform_ui::StyleButton(image);
    image.cornerSize = corner;
    return image;
}

// Styling without a parameter here, such as bold, is set by the caller on the returned label.
eng::Text& Label(eng::Scene& scene, eng::GameObject& parent, const std::string& name, eng::Vec2 at, eng::Vec2 size,
                 const std::string& text, float fontSize, eng::Color color,
                 eng::HorizontalAlign align = eng::HorizontalAlign::Center) {
    eng::Text& label = *Element(scene, parent, name, at, size).AddComponent<eng::Text>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    label.horizontalAlign = align;
    // Labels let pointers through to whatever lies under them.
    label.raycastTarget = false;
    return label;
}

// One score line: a caption on the left and its value on the right.
void Line(eng::Scene& scene, eng::GameObject& panel, const std::string& name, float y, const std::string& caption,
          eng::Ref<eng::Text>& captionLabel, eng::Ref<eng::Text>& valueLabel) {
    // The two boxes meet without overlapping: the caption spans x -400 to 60 and the value 60 to
    // 400, which leaves 80 units to each side of the 960-wide panel. Both labels lie directly on
    // the panel, so the line's name goes in front to tell them apart, as in "BaseScoreCaption" and
    // "BaseScoreValue".
    captionLabel = &Label(scene, panel, name + "Caption", {-170.0f, y}, {460.0f, 90.0f}, caption, 52.0f, kCaption,
                          eng::HorizontalAlign::Left);
    valueLabel = &Label(scene, panel, name + "Value", {230.0f, y}, {340.0f, 90.0f}, "0", 60.0f, kValue,
                        eng::HorizontalAlign::Right);
    valueLabel->bold = true;
}

// A best-score block with its caption, value and (inactive) badge.
eng::GameObject& BestBlock(eng::Scene& scene, eng::GameObject& panel, const std::string& name, float x,
                           const std::string& caption, eng::Ref<eng::Text>& value, eng::Ref<eng::GameObject>& badge) {
    // With x at -210 and 210, the 360-wide blocks span -390 to -30 and 30 to 390, a gap of 60
    // between them.
    eng::GameObject& block = Element(scene, panel, name, {x, 1130.0f}, {360.0f, 220.0f});
    Rounded(Fill(block, kBlock)).raycastTarget = false;
    Label(scene, block, "Caption", {0.0f, 55.0f}, {340.0f, 70.0f}, caption, 40.0f, kCaption);
    value = &Label(scene, block, "Value", {0.0f, 140.0f}, {340.0f, 90.0f}, "0", 64.0f, kValue);
    value->bold = true;
    // Centred on the block's top edge and 45 units past its right side (150 + 75 against a half
    // width of 180). The left block's badge therefore ends at x 15, short of the right block's
    // edge at 30.
    eng::GameObject& mark = Element(scene, block, "NewBadge", {150.0f, 0.0f}, {150.0f, 64.0f});
    Rounded(Fill(mark, kBadge), 20.0f).raycastTarget = false;
    Label(scene, mark, "Caption", {0.0f, 32.0f}, {150.0f, 64.0f}, "New!", 38.0f, kValue).bold = true;
    // Starts hidden, because a badge belongs only to a score that sets a new best; ScoreScreen
    // receives it through the badge reference.
    mark.SetActive(false);
    badge = &mark;
    return block;
}

// Returns the canvas group rather than the button, since ScoreScreen opens the way out by changing
// the group, which covers both buttons at once.
eng::CanvasGroup& SubmitButton(eng::Scene& scene, eng::GameObject& panel, ScoreScreen& summary) {
    eng::GameObject& object = Element(scene, panel, "SubmitButton", {0.0f, 1380.0f}, {620.0f, 150.0f});
    Rounded(Fill(object, kButton), 40.0f);
    eng::Button& button = *object.AddComponent<eng::Button>();
    platform_ui::AddClick(button);
    // Both click handlers copy this Ref and ask it for the summary at the time of the click, so a
    // click does nothing when Get() gives null.
    eng::Ref<ScoreScreen> target(&summary);
    button.onClick.AddListener([target] {
        if (ScoreScreen* screen = target.Get()) screen->ReturnToVyrexUI();
    });
    Label(scene, object, "Caption", {0.0f, 75.0f}, {620.0f, 150.0f}, "Continue", 56.0f, kButtonText).bold = true;
    // The way on to the progression scene hangs under the submit button, so
    // the same group keeps it shut until the score has landed: leaving earlier
    // would stop the retries and lose the score.
    eng::GameObject& progress = Element(scene, object, "ProgressButton", {0.0f, 205.0f}, {520.0f, 80.0f});
    // Its centre lies 205 below the submit button's top edge, which is at 1305 in the panel. It
    // therefore spans 1470 to 1550, 15 under the submit button and 10 above the panel's lower edge
    // at 1560; moving either button or shrinking the panel has to keep that fit.
    Rounded(Fill(progress, kBlock));
    eng::Button& onward = *progress.AddComponent<eng::Button>();
    platform_ui::AddClick(onward);
    onward.onClick.AddListener([target] {
        if (ScoreScreen* screen = target.Get()) screen->LoadSceneProgression();
    });
    Label(scene, progress, "Caption", {0.0f, 40.0f}, {520.0f, 80.0f}, "See my progress", 40.0f, kValue);
    // Usable only once a submission has succeeded.
    eng::CanvasGroup& group = *object.AddComponent<eng::CanvasGroup>();
    group.interactable = false;
    return group;
}

// Adds a further source on each call, so one object can carry several; keep the returned reference
// to tell them apart.
eng::HapticSource& Haptic(eng::GameObject& object, const eng::HapticClipPtr& clip) {
    eng::HapticSource& source = *object.AddComponent<eng::HapticSource>();
    source.clip = clip;
    return source;
}

}  // namespace

// Needs refs.overlays, which is dereferenced without a check; the match object and the clock may
// be null and are then left unwired. Call it once per scene: a second call would build another
// summary and point both of them at that one.
ScoreScreen& AddScoreScreen(eng::Scene& scene, const GameSceneRefs& refs) {
    eng::ConstructionScope construction(scene);
    // The submit button needs an event system; the game scene has one.
    if (!scene.FindObjectOfType<eng::EventSystem>())
        scene.CreateGameObject("EventSystem")->AddComponent<eng::EventSystem>();

    // Active from the scene's start, so the best scores load before any match ends.
    eng::GameObject& root = Covering(scene, *refs.overlays, "ScoreSummary");
    ScoreScreen& summary = *root.AddComponent<ScoreScreen>();
    // A tap skips the reveal to its final figures.
    root.AddComponent<SummarySkip>()->summary = &summary;
    // Its own loop rises in as the match music fades under it.
    {
        // The root is active from the start of the scene, so with playOnAwake left on the loop
        // would begin during the match. SummaryMusic gets the source below and decides when it
        // plays.
        auto* loop = root.AddComponent<eng::AudioSource>();
        loop->playOnAwake = false;
        loop->loop = true;
        loop->clip = eng::SynthClips::Shared().summaryMusic;
        loop->fadeInSeconds = 2.0f;
        loop->releaseSeconds = 1.5f;
        // Without a mixer the loop simply keeps no output group.
        if (const auto& mixer = scene.engine().Service<eng::AudioEngine>().mixer())
            loop->outputAudioMixerGroup = mixer->FindGroup("Music");
        auto* mood = root.AddComponent<SummaryMusic>();
        mood->summary = &summary;
        mood->music = loop;
    }
    // The match object and the clock must share one instance, because the scoreShown flag that
    // lets only the first ShowScore() open the summary lives on it.
    if (refs.gameManager) refs.gameManager->ScoreManager = &summary;
    if (refs.clock) refs.clock->ScoreManager = &summary;

    eng::GameObject& backdrop = Covering(scene, root, "SummaryBackdrop");
    Fill(backdrop, kBackdrop);
    // The backdrop and the screen are siblings with a canvas group each, so they can be faded and
    // switched on independently.
    summary.FakeBGCanvas = backdrop.AddComponent<eng::CanvasGroup>();
    backdrop.SetActive(false);

    eng::GameObject& screen = Covering(scene, root, "ScoreSummaryScreen");
    summary.scorescreencanvas = screen.AddComponent<eng::CanvasGroup>();

    eng::GameObject& panel = *scene.CreateGameObject("ScorePanel", &screen.transform);
    // The panel is created without Element, so only its size is set here and no offset from the
    // top. Everything below is laid out against these 960 by 1560 units.
    eng::EnsureRectTransform(panel).SetSizeDelta({960.0f, 1560.0f});
    Rounded(Fill(panel, kPanel), 60.0f);
    summary.scorepanel = &panel;
    Label(scene, panel, "Title", {0.0f, 110.0f}, {900.0f, 110.0f}, "Match summary", 76.0f, kValue).bold = true;

    // Hangs under the root and not under the screen, so hiding the screen does not deactivate the
    // sound and haptic sources.
    eng::GameObject& audio = *scene.CreateGameObject("ScoreSummaryAudio", &root.transform);
    eng::AudioSource& sounds = *audio.AddComponent<eng::AudioSource>();
    sounds.playOnAwake = false;
    // Through the effects group, so the effects slider reaches the reveal too.
    if (const auto& mixer = scene.engine().Service<eng::AudioEngine>().mixer())
        sounds.outputAudioMixerGroup = mixer->FindGroup("SFX");
    summary.scoresummryaudio = &sounds;
    const eng::SynthClipSet& clips = eng::SynthClips::Shared();
    summary.Bubblesounds = clips.scoreLine;
    summary.countersounds = clips.countTick;
    summary.sayyes = clips.reveal;
    // This is the match's own music, not the summary's loop above; ScoreScreen fades it.
    summary.bgmusic = refs.music;
    summary.ScoreSummuryenablesound = clips.summaryOpen;

    // The lines are 120 apart and 90 high, which leaves 30 between them. Each call fills two of
    // the summary's Refs, caption first and value second.
    Line(scene, panel, "BaseScore", 290.0f, "Pegs", summary.basescoreobject, summary.basescoretext);
    Line(scene, panel, "RoundsScore", 410.0f, "Ball bonus", summary.roundsscoreobject, summary.roundsscoretext);
    Line(scene, panel, "TimeScore", 530.0f, "Time bonus", summary.timescoreobject, summary.timesscoretext);

    // The name is legal: C++ treats "final" as special only in class and virtual function
    // declarations. The caption and the value share this group, so they fade as one.
    eng::GameObject& final = Element(scene, panel, "FinalScore", {0.0f, 790.0f}, {860.0f, 300.0f});
    summary.finaltextcanvas = final.AddComponent<eng::CanvasGroup>();
    Label(scene, final, "Caption", {0.0f, 60.0f}, {860.0f, 80.0f}, "Final score", 52.0f, kCaption);
    summary.Finalsscoretext = &Label(scene, final, "Value", {0.0f, 190.0f}, {860.0f, 160.0f}, "0", 120.0f, kFinal);
    summary.Finalsscoretext->bold = true;

    // The member and the helper have the same name; the call on the right is the helper, and its
    // canvas group is what gets stored.
    summary.SubmitButton = &SubmitButton(scene, panel, summary);
    summary.besttoday = &BestBlock(scene, panel, "BestToday", -210.0f, "Best today", summary.BestDailyscoretext,
                                   summary.newtoday);
    summary.bestalltime = &BestBlock(scene, panel, "BestAllTime", 210.0f, "Best ever", summary.bestAlltimescoretext,
                                     summary.newalltime);

    const eng::HapticClipSet& pulses = eng::HapticClipSet::Standard();
    // Both sources sit on the audio object, so they are reached through these two Refs and not by
    // looking up the component type.
    summary.scorehapticc = &Haptic(audio, pulses.scoreLine);
    summary.increasehaptic = &Haptic(audio, pulses.countUp);

    // Hidden until ShowScore opens it.
    screen.SetActive(false);
    return summary;
}

}  // namespace pegfall
