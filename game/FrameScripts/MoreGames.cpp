/*
 * Opens and closes a promotional panel with scale and fade tweens, and moves a strip of slides
 * inside it. Awake deals out the promoted links and shrinks two collected object sets to nothing,
 * Start measures a slide and wires the buttons, and ShowInfo and HideInfo then run the sets up and
 * down. Either may interrupt the other, so a stored tween handle is killed before it is replaced.
 */
#include "game/FrameScripts/MoreGames.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiTweens.h"

namespace pegfall {

namespace {

// Parents come before their children, and an inactive child is left out with its whole subtree;
// the root goes in unchecked. Awake keeps the result, so an object activated later is not
// animated.
void CollectInto(eng::GameObject& object, std::vector<eng::Ref<eng::GameObject>>& out) {
    out.emplace_back(&object);
    for (eng::Transform* child : object.transform.children())
        if (child->gameObject->activeInHierarchy()) CollectInto(*child->gameObject, out);
}

void ZeroScale(const std::vector<eng::Ref<eng::GameObject>>& set, const eng::GameObject* skip) {
    for (const eng::Ref<eng::GameObject>& member : set)
        if (member && member.Get() != skip) member->transform.SetLocalScale({0.0f, 0.0f, 0.0f});
}

}  // namespace

std::vector<eng::Ref<eng::GameObject>> MoreGames::Collect(eng::GameObject& root) {
    std::vector<eng::Ref<eng::GameObject>> out;
    CollectInto(root, out);
    return out;
}

void MoreGames::Awake() {
    AssignUniqueMoreIDs();
    if (Screen) Screen->alpha = 0.0f;
    if (ContainerTransfort) {
        childObjects = Collect(*ContainerTransfort);
        ZeroScale(childObjects, &gameObject());
    }
    if (Screen) {
        childObjects2 = Collect(Screen->gameObject());
        ZeroScale(childObjects2, &Screen->gameObject());
    }
}

void MoreGames::Start() {
    if (!container || container->transform().childCount() == 0) {
        eng::Log::Error("SlideshowManager: No buttons found inside the container!");
        return;
    }
    eng::GameObject* first = container->transform().GetChild(0)->gameObject;
    eng::RectTransform* firstRect = first->GetComponent<eng::RectTransform>();
    // One width serves the whole strip: slide 2 at a width of 300 is shown by moving the strip to
    // x = -600, so slides are taken to be as wide as the first.
    buttonWidth = firstRect ? firstRect->rect().width : 0.0f;
    eng::Ref<MoreGames> self(this);
    if (nextButton)
        nextButton->onClick.AddListener([self] {
            if (!self) return;
            self->ChangeSlide(1);
            self->StartAutoSlideshow();
        });
    if (prevButton)
        prevButton->onClick.AddListener([self] {
            if (!self) return;
            self->ChangeSlide(-1);
            self->StartAutoSlideshow();
        });
}

void MoreGames::AssignUniqueMoreIDs() {
    if (moregamesids.size() < 3) {
        eng::Log::Error("Not enough moregame IDs available");
        return;
    }
    // The first three entries of a shuffled order are distinct rows, so no two tiles share one: an
    // order of 3, 0, 2, 1 gives the tiles rows 3, 0 and 2.
    const std::vector<int> order = ShuffleIndices(static_cast<int>(moregamesids.size()));
    eng::Ref<eng::UiImage>* tiles[3] = {&more1, &more2, &more3};
    std::string* links[3] = {&more1id, &more2id, &more3id};
    for (int tile = 0; tile < 3; ++tile) {
        const size_t row = static_cast<size_t>(order[static_cast<size_t>(tile)]);
        *links[tile] = moregamesids[row];
        // A row without a picture keeps the tile's own: the pictures are
        // expected to cover every link, and a short list is no reason to fail.
        if (*tiles[tile] && row < moreimages.size()) (*tiles[tile])->sprite = moreimages[row];
    }
}

std::vector<int> MoreGames::ShuffleIndices(int length) {
    std::vector<int> indices;
    for (int i = 0; i < length; ++i) indices.push_back(i);
    // Swaps each place, from the last down, with one at or before it. Range must leave out its
    // upper bound, so that j lies in 0 to i; for length 4, i runs 3, 2, 1.
    for (int i = length - 1; i >= 1; --i) {
        const int j = engine().random.Range(0, i + 1);
        std::swap(indices[static_cast<size_t>(i)], indices[static_cast<size_t>(j)]);
    }
    return indices;
}

void MoreGames::ShowInfo() {
    eng::TweenRunner& tweens = engine().tweens;
    if (closebutton) closebutton->interactable = false;
    eng::Ref<MoreGames> self(this);
    // An unlock left over from an earlier opening must not cut this lock short.
    closeButtonUnlock.Kill();
    closeButtonUnlock = tweens.DelayedCall(
        1.0f,
        [self] {
            if (self) self->enableclosebutton();
        },
        true);
    if (Screen) {
        // A close still under way would hide the panel after it opened.
        tweens.Kill(Screen.Get());
        Screen->gameObject().SetActive(true);
        eng::DoFade(tweens, *Screen, 1.0f, 0.2f);
    }
    // An opening during a close replaces the close, whose end would have
    // switched the hit testing back on.
    hideFinish.Kill();
    if (raycatt) raycatt->blocksRaycasts = true;
    // Only this panel's own fade of the menu is replaced; the menu's own
    // fade into the lobby keeps running.
    menuFade.Kill();
    if (MainmenuCanvas) {
        // The callback holds the menu and not this panel, so it does not depend on the panel still
        // being there.
        eng::Ref<eng::CanvasGroup> menu = MainmenuCanvas;
        menuFade = eng::DoFade(tweens, *MainmenuCanvas, 0.0f, 0.2f).OnComplete([menu] {
            if (menu) menu->gameObject().SetActive(false);
        });
    }
    // The order matters for an object in both sets: ScaleSet kills the tween already on a
    // transform, so the later call's Linear growth replaces the OutBack one.
    ScaleChildrenToOneSecond();
    ScaleChildrenToOne();
    SetRandomSlide();
    StartAutoSlideshow();
}

void MoreGames::HideInfo() {
    eng::TweenRunner& tweens = engine().tweens;
    if (raycatt) raycatt->blocksRaycasts = false;
    if (closebutton) closebutton->interactable = false;
    ScaleChildrenToZero();
    ScaleChildrenToZeroSecond();
    if (Screen) {
        tweens.Kill(Screen.Get());
        // Waits 0.5 and fades for 0.3, ending at 0.8 along with the menu's fade or the delayed
        // call below; that end deactivates the panel.
        eng::DoFade(tweens, *Screen, 0.0f, 0.3f).SetDelay(0.5f);
    }
    eng::Ref<MoreGames> self(this);
    auto finish = [self] {
        if (self) self->FinishHide();
    };
    // The opening's fade ends by deactivating the menu, so it has to go before the menu is made
    // active again.
    menuFade.Kill();
    if (MainmenuCanvas) {
        MainmenuCanvas->gameObject().SetActive(true);
        menuFade = eng::DoFade(tweens, *MainmenuCanvas, 1.0f, 0.3f).SetDelay(0.5f).OnComplete(finish);
    } else {
        // Without a menu to wait for, the close still ends when its fade would:
        // else the panel would stay up with its hit testing off for good.
        hideFinish.Kill();
        hideFinish = tweens.DelayedCall(0.8f, finish);
    }
    autoSlideTween.Kill();
}

// Reached from the end of menuFade or from hideFinish; ShowInfo kills both, so a reopened panel is
// not switched off by an older close.
void MoreGames::FinishHide() {
    if (Screen) Screen->gameObject().SetActive(false);
    if (raycatt) raycatt->blocksRaycasts = true;
}

void MoreGames::SetRandomSlide() {
    if (!container || container->transform().childCount() == 0) return;
    currentIndex = engine().random.Range(0, container->transform().childCount());
    const eng::Vec2 at = container->anchoredPosition();
    container->SetAnchoredPosition({-buttonWidth * static_cast<float>(currentIndex), at.y});
}

// Killing the running sequence first restarts the wait, so a slide chosen by hand gets its full
// slideDuration.
void MoreGames::StartAutoSlideshow() {
    if (!isPlaying) return;
    autoSlideTween.Kill();
    eng::Ref<MoreGames> self(this);
    autoSlideTween = engine()
                         .tweens.CreateSequence()
                         .AppendInterval(slideDuration)
                         .AppendCallback([self] {
                             if (self) self->ChangeSlide(1);
                         })
                         .SetLoops(-1, eng::LoopType::Restart)
                         .SetLink(*this);
}

// Leaves isPlaying alone, so while that is true the next opening or manual change starts the
// slideshow again; switching it off through ToggleSlideshow clears the flag and keeps it stopped.
void MoreGames::StopAutoSlideshow() { autoSlideTween.Kill(); }

void MoreGames::ToggleSlideshow() {
    isPlaying = !isPlaying;
    if (isPlaying)
        StartAutoSlideshow();
    else
        autoSlideTween.Kill();
}

void MoreGames::OnManualSlide(int direction) {
    ChangeSlide(direction);
    StartAutoSlideshow();
}

void MoreGames::ChangeSlide(int direction) {
    if (!container) return;
    const int count = container->transform().childCount();
    currentIndex += direction;
    // Wraps at both ends: of 4 slides, 3 + 1 goes to 0 and 0 - 1 goes to 3.
    if (currentIndex >= count) currentIndex = 0;
    if (currentIndex < 0) currentIndex = count - 1;
    const eng::Vec2 at = container->anchoredPosition();
    // The target comes from currentIndex and not from where the strip is now, so cutting a slide
    // short adds no drift.
    engine().tweens.Kill(container.Get());
    eng::DoAnchorPos(engine().tweens, *container, {-buttonWidth * static_cast<float>(currentIndex), at.y},
                     transitionDuration)
        .SetEase(eng::Ease::OutQuad);
}

void MoreGames::ScaleSet(const std::vector<eng::Ref<eng::GameObject>>& set, float scale, eng::Ease ease,
                         bool reverse, float staggerFactor, const eng::GameObject* skip) {
    eng::TweenRunner& tweens = engine().tweens;
    const int n = static_cast<int>(set.size());
    for (int k = 0; k < n; ++k) {
        const int i = reverse ? n - 1 - k : k;
        const eng::Ref<eng::GameObject>& member = set[static_cast<size_t>(i)];
        if (!member || member.Get() == skip) continue;
        // Equals k in both directions, and a skipped member still uses up its place. Reversed,
        // with 4 members, a delayBetweenItems of 0.1 and a factor of 0.5, member 3 starts at once,
        // member 2 after 0.05 and member 1 after 0.1.
        const int place = reverse ? n - 1 - i : i;
        tweens.Kill(&member->transform);
        eng::DoLocalScale(tweens, member->transform, {scale, scale, scale}, animationDuration)
            .SetEase(ease)
            .SetDelay(delayBetweenItems * static_cast<float>(place) * staggerFactor);
    }
}

void MoreGames::ScaleChildrenToOneSecond() {
    ScaleSet(childObjects2, 1.0f, eng::Ease::OutBack, false, 1.0f, &gameObject());
}

void MoreGames::ScaleChildrenToOne() { ScaleSet(childObjects, 1.0f, eng::Ease::Linear, false, 1.0f, &gameObject()); }

// Leaves the set's root out, so this call shrinks what lies below it, last member first and at
// half the opening's stagger.
void MoreGames::ScaleChildrenToZero() {
    ScaleSet(childObjects, 0.0f, eng::Ease::Linear, true, 0.5f, ContainerTransfort.Get());
}

void MoreGames::ScaleChildrenToZeroSecond() {
    ScaleSet(childObjects2, 0.0f, eng::Ease::Linear, true, 0.5f, Screen ? &Screen->gameObject() : nullptr);
}

void MoreGames::OpenMore1() { OpenAppStore(more1id); }

void MoreGames::OpenMore2() { OpenAppStore(more2id); }

void MoreGames::OpenMore3() { OpenAppStore(more3id); }

// Expects a whole link, as the rows of moregamesids hold, and hands it to OpenURL unchanged.
void MoreGames::OpenAppStore(const std::string& appid) { eng::OpenURL(engine(), appid); }

void MoreGames::enableclosebutton() {
    if (closebutton) closebutton->interactable = true;
}

}  // namespace pegfall
