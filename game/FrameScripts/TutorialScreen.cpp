/*
 * Slides a strip of tutorial pages by moving the panel that holds them. panelLocation is where the
 * panel rests for currentPage, and the two change together: buttons and drags shift both by whole
 * screen widths, while the tween or the finger moves the transform itself. Start must run first,
 * since it records page 0's place, lays out the pages and subscribes to screen size changes, which
 * rebuild the resting place from that record.
 */
#include "game/FrameScripts/TutorialScreen.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHost.h"
#include "engine/ui/UiImage.h"

namespace pegfall {

void TutorialScreen::Start() {
    panelLocation = transform().position();
    if (eng::RectTransform* rect = gameObject().GetComponent<eng::RectTransform>()) restAnchored_ = rect->anchoredPosition();
    PositionImages();
    screenListener_ = engine().Service<eng::Renderer>().AddScreenSizeListener(
        [this](eng::Vec2 screen) { OnScreenSizeChanged(screen); });
}

void TutorialScreen::OnDestroy() {
    // An id of 0 means no listener was registered. The callback holds this component's pointer, so
    // it is removed before the component goes.
    if (screenListener_ == 0) return;
    engine().Service<eng::Renderer>().RemoveScreenSizeListener(screenListener_);
    screenListener_ = 0;
}

// The size tests are negated so that a NaN is turned away too.
void TutorialScreen::OnScreenSizeChanged(eng::Vec2 screen) {
    // A window shrunk to nothing shows no page; the size it comes back with is announced again.
    if (!(screen.x >= 1.0f) || !(screen.y >= 1.0f)) return;
    eng::RectTransform* rect = gameObject().GetComponent<eng::RectTransform>();
    if (!rect) return;
    // A turn under way ends on the new layout's page instead.
    pageTween.Kill();
    // The panel returns to page 0's place first, so that its world position under the new layout
    // can be read. With that x at 540, a width of 1080 and page 2 showing, the panel rests at 540
    // - 2160 = -1620.
    rect->SetAnchoredPosition(restAnchored_);
    PositionImages();
    const eng::Vec3 first = transform().position();
    panelLocation = {first.x - ScreenWidth() * static_cast<float>(currentPage), first.y, first.z};
    transform().SetPosition(panelLocation);
}

void TutorialScreen::PositionImages() {
    if (images.empty() || !images.front()) return;
    // Read once: stretching the pages below changes the first page's size.
    const float width = images.front()->rect().width;
    for (size_t i = 0; i < images.size(); ++i) {
        if (!images[i]) continue;
        eng::RectTransform& page = *images[i];
        // Full-stretch anchors with a zero size delta make each page as large as its parent. At a
        // width of 1080 the pages sit at 0, 1080, 2160.
        page.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        page.SetPivot({0.5f, 0.5f});
        page.SetSizeDelta({0.0f, 0.0f});
        page.SetAnchoredPosition({width * static_cast<float>(i), 0.0f});
    }
}

void TutorialScreen::UpdatePaginationDots() {
    for (size_t i = 0; i < paginationDots.size(); ++i)
        if (paginationDots[i])
            paginationDots[i]->color = static_cast<int>(i) == currentPage ? activeColor : inactiveColor;
}

void TutorialScreen::NextPage() {
    if (currentPage >= totalPages - 1) return;
    ++currentPage;
    eng::Vec3 target = panelLocation;
    target.x -= ScreenWidth();
    SlideTo(target);
    // The resting place moves at once, without waiting for the tween, so quick presses add up in
    // whole pages instead of starting from a half-finished slide.
    panelLocation = target;
    UpdatePaginationDots();
}

void TutorialScreen::PreviousPage() {
    if (currentPage <= 0) return;
    --currentPage;
    eng::Vec3 target = panelLocation;
    target.x += ScreenWidth();
    SlideTo(target);
    panelLocation = target;
    UpdatePaginationDots();
}

void TutorialScreen::GoToPage1() {
    if (currentPage == 0) return;
    eng::Vec3 target = panelLocation;
    target.x += ScreenWidth() * static_cast<float>(currentPage);
    SlideTo(target);
    panelLocation = target;
    currentPage = 0;
    UpdatePaginationDots();
}

void TutorialScreen::OnBeginDrag(eng::PointerEventData&) {
    // The finger takes the panel from a page tween still under way.
    pageTween.Kill();
}

void TutorialScreen::OnDrag(eng::PointerEventData& data) {
    // Positive when the finger has moved left. The offset is measured from the press and applied
    // to the resting place, so nothing accumulates between events.
    const float dragged = data.pressPosition.x - data.position.x;
    transform().SetPosition({panelLocation.x - dragged, panelLocation.y, panelLocation.z});
}

void TutorialScreen::OnEndDrag(eng::PointerEventData& data) {
    const float fraction = (data.pressPosition.x - data.position.x) / ScreenWidth();
    if (std::fabs(fraction) >= percentthreshold) {
        eng::Vec3 target = panelLocation;
        // Dragging left goes forward and dragging right goes back. On the first or last page an
        // outward drag leaves the target at panelLocation, and the panel slides home. At a width
        // of 1000, a drag from 800 to 500 gives 0.3, which turns the page if percentthreshold is
        // 0.2.
        if (fraction > 0.0f && currentPage < totalPages - 1) {
            ++currentPage;
            target.x -= ScreenWidth();
        } else if (fraction < 0.0f && currentPage > 0) {
            --currentPage;
            target.x += ScreenWidth();
        }
        SlideTo(target);
        panelLocation = target;
    } else {
        SlideTo(panelLocation);
    }
    UpdatePaginationDots();
}

float TutorialScreen::ScreenWidth() const { return eng::UiHostOf(engine()).ScreenSize().x; }

void TutorialScreen::SlideTo(eng::Vec3 target) {
    pageTween.Kill();
    pageTween = eng::DoMove(engine().tweens, transform(), target, animationDuration).SetEase(eng::Ease::OutCubic);
}

}  // namespace pegfall
