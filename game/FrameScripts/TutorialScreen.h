#pragma once
// TutorialScreen: the tutorial as a strip of full-screen pages side by side
// on its own object (the panel). A drag moves the panel with the finger; at
// its end the page turns when the drag covered at least percentthreshold of
// the screen width, else the panel slides back. Next, previous and
// back-to-first controls turn pages too, and a row of dots marks the page.
//
// The panel's position is in screen pixels: it must sit on a screen-overlay
// canvas, and each page must be exactly as wide as the screen. When the screen
// changes size the pages are laid out again at the new width and the panel
// rests on the page it showed, as the game field follows the screen.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerEvents.h"

namespace eng {
class RectTransform;
class UiImage;
}  // namespace eng

namespace pegfall {

class TutorialScreen : public eng::Component, public eng::DragHandler {
public:
    // The panel's resting place (world position) for the current page.
    eng::Vec3 panelLocation{};
    // How far a swipe must travel to turn the page, as a fraction of the screen width.
    float percentthreshold = 0.0f;
    // Length of every page tween, seconds.
    float animationDuration = 0.3f;
    // Index of the page shown, from 0.
    int currentPage = 0;
    // Number of pages (and of dots).
    int totalPages = 0;
    // One dot per page, in page order.
    std::vector<eng::Ref<eng::UiImage>> paginationDots;
    eng::Color activeColor = eng::Color::White();
    eng::Color inactiveColor{1.0f, 1.0f, 1.0f, 0.35f};
    // The pages, in order.
    std::vector<eng::Ref<eng::RectTransform>> images;
    // Run-time: the page tween playing, killed when a newer one or a drag takes over.
    eng::TweenHandle pageTween;

    // Lays the pages side by side, each covering the panel, one page width apart.
    void PositionImages();
    void UpdatePaginationDots();
    void NextPage();
    void PreviousPage();
    void GoToPage1();

    void Start() override;
    void OnDestroy() override;
    void OnBeginDrag(eng::PointerEventData& data) override;
    void OnDrag(eng::PointerEventData& data) override;
    void OnEndDrag(eng::PointerEventData& data) override;

private:
    void OnScreenSizeChanged(eng::Vec2 screen);
    // The panel's authored anchored position: where page 0 rests.
    eng::Vec2 restAnchored_{};
    int screenListener_ = 0;

    // The screen's width in pixels, which a page turn moves the panel by.
    float ScreenWidth() const;
    // Kills the running page tween and starts one to `target`.
    void SlideTo(eng::Vec3 target);
};

}  // namespace pegfall
