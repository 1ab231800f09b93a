#pragma once
// MoreGames: the panel that promotes other apps. Three tiles each show a
// different promoted app picked at random at creation and open its link; a
// strip of slides advances by itself every slideDuration seconds and by next
// and previous buttons; the whole panel pops in and shrinks away in stages,
// fading the main menu out and back.
//
// The promoted apps are the parallel arrays moregamesids (links) and
// moreimages (pictures). Random picks use the engine's cosmetic source.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace eng {
class Button;
class CanvasGroup;
class GameObject;
class RectTransform;
class UiImage;
}  // namespace eng

namespace pegfall {

class MoreGames : public eng::Component {
public:
    // Run-time: ContainerTransfort and every active object below it, root first.
    std::vector<eng::Ref<eng::GameObject>> childObjects;
    // The panel itself.
    eng::Ref<eng::CanvasGroup> Screen;
    // Root of the container set.
    eng::Ref<eng::GameObject> ContainerTransfort;
    // Stagger between successive objects in the scale animations, seconds.
    float delayBetweenItems = 0.0f;
    // Length of each object's scale tween, seconds.
    float animationDuration = 0.5f;
    // The main menu's canvas, hidden while the panel is open.
    eng::Ref<eng::CanvasGroup> MainmenuCanvas;
    // Run-time: the object of Screen and every active object below it, root first.
    std::vector<eng::Ref<eng::GameObject>> childObjects2;
    // The slide strip; its children are the slides.
    eng::Ref<eng::RectTransform> container;
    // Time each slide stays before the slideshow advances, seconds.
    float slideDuration = 3.0f;
    // Length of the tween from one slide to the next, seconds.
    float transitionDuration = 0.5f;
    // Optional manual slide controls.
    eng::Ref<eng::Button> nextButton;
    eng::Ref<eng::Button> prevButton;
    // Run-time slideshow state.
    int currentIndex = 0;
    float buttonWidth = 0.0f;
    bool isPlaying = true;
    eng::TweenHandle autoSlideTween;
    // The three tiles and their links.
    eng::Ref<eng::UiImage> more1;
    eng::Ref<eng::UiImage> more2;
    eng::Ref<eng::UiImage> more3;
    std::string more1id;
    std::string more2id;
    std::string more3id;
    // The promoted apps: row k is the link moregamesids[k] with the picture moreimages[k].
    std::vector<std::string> moreimages;
    std::vector<std::string> moregamesids;
    // The hit testing of the panel's canvas (its group's blocksRaycasts),
    // switched off while the panel closes.
    eng::Ref<eng::CanvasGroup> raycatt;
    // The panel's close control.
    eng::Ref<eng::Button> closebutton;
    // Run-time: the delayed call that unlocks the close control, replaced at each opening.
    eng::TweenHandle closeButtonUnlock;
    // Run-time: this panel's fade of the main menu, and the end of a close
    // when there is no menu to fade.
    eng::TweenHandle menuFade;
    eng::TweenHandle hideFinish;

    void ShowInfo();
    void HideInfo();
    void AssignUniqueMoreIDs();
    std::vector<int> ShuffleIndices(int length);
    void SetRandomSlide();
    void StartAutoSlideshow();
    void StopAutoSlideshow();
    void ToggleSlideshow();
    void OnManualSlide(int direction);
    void ChangeSlide(int direction);
    void ScaleChildrenToOneSecond();
    void ScaleChildrenToOne();
    void ScaleChildrenToZero();
    void ScaleChildrenToZeroSecond();
    void OpenMore1();
    void OpenMore2();
    void OpenMore3();
    void OpenAppStore(const std::string& appid);
    void enableclosebutton();

    void Awake() override;
    void Start() override;

private:
    // The end of a close: the panel goes inactive and takes pointers again.
    void FinishHide();
    // Collects `root` and every active object below it, in hierarchy order.
    static std::vector<eng::Ref<eng::GameObject>> Collect(eng::GameObject& root);
    // Scales every member of `set` but `skip` to `scale` over animationDuration.
    // Member i waits delayBetweenItems × i × staggerFactor, counting i from the
    // first member, or from the last one when `reverse` is set.
    void ScaleSet(const std::vector<eng::Ref<eng::GameObject>>& set, float scale, eng::Ease ease, bool reverse,
                  float staggerFactor, const eng::GameObject* skip);
};

}  // namespace pegfall
