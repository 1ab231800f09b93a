/*
 * Builds the how-to-play tutorial: full-screen pages with a title, a picture made of UI shapes and
 * a text, plus dots and buttons to move between them. The kPages table drives it all: AddTutorial
 * makes one page and one dot for each row, and Page calls the row's drawing function to fill its
 * picture area. The pages and dots go to the TutorialScreen in table order, which the page buttons
 * then drive. Everything is built up front and left switched off, and a TutorialManager holds the
 * groups it needs to show and hide it.
 */
#include "game/scenes/TutorialPages.h"
#include "engine/math/FloatMath.h"

#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/ArtLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/art/GameArt.h"
#include "game/FrameScripts/TutorialManager.h"
#include "game/FrameScripts/TutorialScreen.h"
#include "game/tournament/PlatformUi.h"

namespace pegfall {

namespace ui = platform_ui;

namespace {

// Opaque, so the menu does not show through the pages' texts.
constexpr eng::Color kBackdrop{0.02f, 0.04f, 0.10f, 1.0f};
constexpr eng::Color kPageTint{0.0f, 0.0f, 0.0f, 0.0f};
// StartMenuScene.cpp keeps its own constants with the same two values for its idle board, so
// change both places to keep the pegs alike.
constexpr eng::Color kPeg = eng::Color::Hex(0x4895EF);
constexpr eng::Color kLitPeg = eng::Color::Hex(0xFF9F1C);
// The match's own colours: the warm white ball, the brass barrel on its
// dome, the hoop's yellow.
constexpr eng::Color kBall = eng::Color::Hex(0xFFF6E0);
constexpr eng::Color kCannon = eng::Color::Hex(0xF2C46D);
constexpr eng::Color kCannonBase = eng::Color::Hex(0x4A6FB5);
constexpr eng::Color kHoop = eng::Color(1.0f, 0.92156863f, 0.015686275f, 1.0f);
constexpr eng::Color kClock = eng::Color::Hex(0xFFFFFF);
// Also tints the ball's trail in HoopPicture, so a change shows on two pages.
constexpr eng::Color kPreview{1.0f, 1.0f, 1.0f, 0.7f};
// Used twice: for the first dot as it is built, and as the TutorialScreen's activeColor. Both must
// agree, or the first dot would differ from later lit ones.
constexpr eng::Color kDotOn = eng::Color::Hex(0xFFB627);
constexpr eng::Color kDotOff{1.0f, 1.0f, 1.0f, 0.3f};

// The picture area of a page: 900 × 760 units; shapes are placed by their
// centre from the area's centre, y up.
constexpr float kPictureWidth = 900.0f;
constexpr float kPictureHeight = 760.0f;

// The 1080 × 1920 layout, centred in its parent.
ui::Box ReferenceFrame() {
    ui::Box box;
    box.size = {1080.0f, 1920.0f};
    return box;
}

// Sets no anchors or pivot, so the box keeps the defaults and `centre` counts from the middle of
// the parent. In a picture, {0, 0} is the middle of the area and its edges lie at ±450 and ±380.
ui::Box At(eng::Vec2 centre, eng::Vec2 size) {
    ui::Box box;
    box.size = size;
    box.position = centre;
    return box;
}

eng::UiImage& Shape(eng::Scene& scene, eng::GameObject& picture, const char* name, std::string_view art,
                    eng::Vec2 centre, eng::Vec2 size, eng::Color color, float degrees = 0.0f) {
    eng::UiImage& image = ui::Panel(scene, picture, name, At(centre, size), color);
    image.sprite = std::string(art);
    // Shapes lie over the page's clear image; if they took the pointer, a drag begun on a peg
    // would not reach the page.
    image.raycastTarget = false;
    if (degrees != 0.0f) image.transform().SetLocalEulerAngles({0.0f, 0.0f, degrees});
    if (art == eng::art::kRoundedRect) {
        image.type = eng::ImageType::Sliced;
        image.cornerSize = std::fmin(size.x, size.y) * 0.4f;
    }
    return image;
}

// `centre` is the middle of a fixed 600 × 90 box, whatever the length of the text. Boxes may
// overlap their neighbours, as those of the buckets do, being only 180 apart.
eng::Text& Caption(eng::Scene& scene, eng::GameObject& picture, const char* name, eng::Vec2 centre,
                   const std::string& text, float size, eng::Color color) {
    eng::Text& label = ui::Label(scene, picture, name, At(centre, {600.0f, 90.0f}), text, size);
    label.color = color;
    label.bold = true;
    return label;
}

// Draws a staggered peg field downwards from y = `top`, rows 100 apart. `lit` is asked by row and
// column, both from 0, for each peg that is drawn.
void Pegs(eng::Scene& scene, eng::GameObject& picture, float top, int rows, const std::function<bool(int, int)>& lit) {
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < 7; ++col) {
            // Even rows run from -330 to 330 in seven pegs. Odd rows shift by 55, from -275 to 275
            // in six, because their column 6 would land at 385 and is skipped below.
            const float x = -330.0f + 110.0f * static_cast<float>(col) + (row % 2 ? 55.0f : 0.0f);
            if (x > 340.0f) continue;
            const bool on = lit(row, col);
            const eng::Vec2 at{x, top - 100.0f * static_cast<float>(row)};
            // Made before the peg, so the glow lies behind it.
            if (on) Shape(scene, picture, "Glow", eng::art::kGlow, at, {110.0f, 110.0f}, kLitPeg);
            Shape(scene, picture, on ? "LitPeg" : "Peg", art::kPeg, at, {46.0f, 46.0f}, on ? kLitPeg : kPeg);
        }
}

// Draws the cannon pointing straight down at 0 degrees; positive angles swing the muzzle to the
// right, matching the barrel's own rotation.
void Cannon(eng::Scene& scene, eng::GameObject& picture, float degrees) {
    const eng::Vec2 base{0.0f, 330.0f};
    const float turn = degrees * 3.14159265f / 180.0f;
    // A point 70 units from the base along the aim. The barrel is centred halfway to it: at 25
    // degrees the point is about {29.6, 266.6}, so the centre is about {14.8, 298.3}.
    const eng::Vec2 muzzle{base.x + eng::math::Sin(turn) * 70.0f, base.y - eng::math::Cos(turn) * 70.0f};
    Shape(scene, picture, "Barrel", art::kBarrel, {(base.x + muzzle.x) * 0.5f, (base.y + muzzle.y) * 0.5f},
          {48.0f, 140.0f}, kCannon, degrees);
    // Made after the barrel, so the dome covers the barrel's inner end.
    Shape(scene, picture, "CannonBase", art::kCannonBase, base, {110.0f, 110.0f}, kCannonBase);
}

// Page 0: the cannon at the top, the dotted preview bending off a wall.
void AimingPicture(eng::Scene& scene, eng::GameObject& picture) {
    Pegs(scene, picture, 40.0f, 4, [](int, int) { return false; });
    Cannon(scene, picture, 25.0f);
    eng::Vec2 p{40.0f, 250.0f};
    eng::Vec2 step{26.0f, -40.0f};
    for (int i = 0; i < 16; ++i) {
        Shape(scene, picture, "Preview", eng::art::kCircle, p, {14.0f, 14.0f}, kPreview);
        p = {p.x + step.x, p.y + step.y};
        // The preview bounces off the side wall like the ball.
        if (p.x > 420.0f) step.x = -step.x;
    }
    // The finger dragging sideways.
    Shape(scene, picture, "Finger", eng::art::kSoftDot, {-260.0f, -300.0f}, {110.0f, 110.0f}, kLitPeg);
    Caption(scene, picture, "DragArrow", {-60.0f, -300.0f}, "<  drag  >", 40.0f, kClock);
}

// Page 1: the ball's trail through pegs that lit up.
void PegsPicture(eng::Scene& scene, eng::GameObject& picture) {
    // The lit pegs trace a path down to the ball: {55, 200}, {0, 100}, {-55, 0} and {-110, -100},
    // with the ball below at {-90, -290}. Moving `top` or the spacing in Pegs shifts the pegs but
    // not the ball.
    Pegs(scene, picture, 300.0f, 6, [](int row, int col) { return (row == 1 && col == 3) || (row == 2 && col == 3) ||
                                                             (row == 3 && col == 2) || (row == 4 && col == 2); });
    Shape(scene, picture, "Ball", art::kBall, {-90.0f, -290.0f}, {54.0f, 54.0f}, kBall);
    Caption(scene, picture, "Cleared", {230.0f, -320.0f}, "lit pegs clear", 36.0f, kLitPeg);
}

// Page 2: a row of buckets with their multipliers, a ball dropping in.
void BucketsPicture(eng::Scene& scene, eng::GameObject& picture) {
    Pegs(scene, picture, 300.0f, 3, [](int row, int col) { return row == 1 && (col == 2 || col == 3); });
    // The match's five multipliers in their rank colours, the prize glowing.
    struct Slot {
        const char* label;
        eng::Color color;
    };
    // Left to right as drawn. The glow, the star, the ball and the sum below all assume that x10
    // stands in the middle, at index 2.
    const Slot slots[] = {{"x1", art::kMultiplier1}, {"x4", art::kMultiplier4}, {"x10", art::kMultiplier10},
                          {"x6", art::kMultiplier6}, {"x2", art::kMultiplier2}};
    for (int i = 0; i < 5; ++i) {
        // Centres run from -360 to 360. With buckets 150 wide this leaves gaps of 30, and the
        // outer edges at ±435 stay inside the 900-unit area.
        const float x = -360.0f + 180.0f * static_cast<float>(i);
        if (i == 2) Shape(scene, picture, "PrizeGlow", eng::art::kGlow, {x, -260.0f}, {300.0f, 300.0f}, slots[i].color);
        eng::UiImage& bucket = Shape(scene, picture, "Bucket", art::kBucket, {x, -260.0f}, {150.0f, 100.0f}, slots[i].color);
        // Sliced, so the corners keep their shape while only the middle stretches to 150 × 100.
        bucket.type = eng::ImageType::Sliced;
        bucket.cornerSize = 26.0f;
        Caption(scene, picture, "Multiplier", {x, -260.0f}, slots[i].label, 44.0f, eng::Color::Hex(0x1B2233));
    }
    // Star and ball stack above the middle bucket without touching: the bucket ends at -210, the
    // star spans -203 to -147 and the ball -137 to -83.
    Shape(scene, picture, "PrizeStar", eng::art::kStar, {0.0f, -175.0f}, {56.0f, 56.0f}, art::kGold);
    Shape(scene, picture, "Ball", art::kBall, {0.0f, -110.0f}, {54.0f, 54.0f}, kBall);
    Caption(scene, picture, "Sum", {0.0f, 20.0f}, "pegs \u00D7 points \u00D7 10", 36.0f, kLitPeg);
}

// Page 3: the hoop sweeping sideways, the ball passing through it.
void HoopPicture(eng::Scene& scene, eng::GameObject& picture) {
    Shape(scene, picture, "Hoop", art::kHoop, {0.0f, 40.0f}, {220.0f, 220.0f}, kHoop);
    Caption(scene, picture, "SweepLeft", {-260.0f, 40.0f}, "<", 80.0f, kHoop);
    Caption(scene, picture, "SweepRight", {260.0f, 40.0f}, ">", 80.0f, kHoop);
    Shape(scene, picture, "Ball", art::kBall, {0.0f, 40.0f}, {54.0f, 54.0f}, kBall);
    // The dots shrink with distance above the ball: 24 units at y = 110, 18 at 180 and 12 at 250.
    // A fifth dot would have size 0.
    for (int i = 1; i <= 3; ++i)
        Shape(scene, picture, "Trail", eng::art::kCircle, {0.0f, 40.0f + 70.0f * static_cast<float>(i)},
              {30.0f - 6.0f * static_cast<float>(i), 30.0f - 6.0f * static_cast<float>(i)}, kPreview);
    Caption(scene, picture, "ExtraBall", {0.0f, -200.0f}, "+1 Ball", 64.0f, art::kGold);
}

// Page 4: the clock and what is left on it at the end.
void ClockPicture(eng::Scene& scene, eng::GameObject& picture) {
    // The HUD's own clock sign, large.
    Shape(scene, picture, "Face", art::kIconClock, {0.0f, 150.0f}, {300.0f, 300.0f}, kClock);
    // The 100 and 10 are plain text, repeated in the last row of kPages; change them together.
    Caption(scene, picture, "BallBonus", {0.0f, -120.0f}, "+100 a ball left", 44.0f, kClock);
    Caption(scene, picture, "TimeBonus", {0.0f, -220.0f}, "+10 a second left", 44.0f, kClock);
}

// One row of the tutorial. `picture` is a plain function pointer that gets the page's empty
// picture area and adds its shapes to it.
struct PageDef {
    const char* title;
    const char* text;
    void (*picture)(eng::Scene&, eng::GameObject&);
};

// The order here is the order of the pages, their dots and TutorialPageTitles. A new row needs no
// other change to the counts, which come from the table's size.
const PageDef kPages[] = {
    {"Aim and shoot",
     "Drag sideways anywhere on the board to turn the cannon. The dotted line shows where the ball will go. Let go "
     "to fire.",
     AimingPicture},
    {"Light the pegs",
     "Every peg the ball touches lights up and counts. When the ball has left the board, the lit pegs are cleared. "
     "Clear them all to finish early.",
     PegsPicture},
    {"Buckets and multipliers",
     "A bucket that catches the ball scores pegs hit x points per peg x its multiplier. The multipliers shuffle as "
     "you play; a ball that misses scores its pegs once.",
     BucketsPicture},
    {"The hoop",
     "A hoop sweeps across the board. Send the ball through it to win an extra ball.", HoopPicture},
    {"Beat the clock",
     "The match ends when the time or the balls run out, or the board is clear. Each ball left is worth 100 points "
     "and each whole second left 10.",
     ClockPicture},
};

// Builds one page and returns its outer, full-screen object rather than the centred frame, since
// AddTutorial hands that object's RectTransform to the TutorialScreen.
eng::GameObject& Page(eng::Scene& scene, eng::GameObject& panel, int index, const PageDef& def) {
    // Clear, but it catches the pointer, so a drag anywhere on the page turns it.
    // The TutorialScreen lays the pages side by side when it starts.
    eng::UiImage& page = ui::Panel(scene, panel, "Page" + std::to_string(index), ui::Fill(), kPageTint);
    // Laid out for 1080 × 1920 and centred on a taller screen.
    eng::GameObject& content = ui::Element(scene, page.gameObject(), "Frame", ReferenceFrame()).gameObject();
    ui::Label(scene, content, "Title", ui::FromTop({0, 230}, {1000, 110}), def.title, 70.0f).bold = true;
    // Adding half the height keeps the picture's top edge at 330: 330 + 380 = 710 is its centre
    // and 1090 its bottom, where the text's box begins.
    eng::GameObject& picture =
        ui::Element(scene, content, "Picture", ui::FromTop({0, 330 + kPictureHeight * 0.5f}, {kPictureWidth, kPictureHeight}))
            .gameObject();
    def.picture(scene, picture);
    eng::Text& text = ui::Label(scene, content, "Text", ui::FromTop({0, 1240}, {940, 300}), def.text, 40.0f);
    // Each text is one long string without line breaks, so the label has to break it to fit 940
    // units.
    text.wrap = true;
    return page.gameObject();
}

}  // namespace

// Copies the titles out of kPages on the first call; later calls return the same list, so the
// reference stays valid while the program runs.
const std::vector<std::string>& TutorialPageTitles() {
    static const std::vector<std::string> titles = [] {
        std::vector<std::string> out;
        for (const PageDef& page : kPages) out.emplace_back(page.title);
        return out;
    }();
    return titles;
}

// Adds the tutorial under `parent` and its TutorialManager to `managerObject`. The close button
// keeps a plain pointer to that manager, so `managerObject` must live as long as the button can be
// pressed.
TutorialParts AddTutorial(eng::Scene& scene, eng::GameObject& parent, eng::GameObject& managerObject) {
    art::RegisterGameArt(scene.engine());
    TutorialParts parts;
    TutorialManager& manager = *managerObject.AddComponent<TutorialManager>();
    parts.manager = &manager;
    TutorialManager* tutorial = &manager;

    // A sibling made before the canvas, so it lies behind the pages, and it has a CanvasGroup of
    // its own apart from theirs.
    eng::GameObject& backdrop = ui::Panel(scene, parent, "TutorialBackdrop", ui::Fill(), kBackdrop).gameObject();
    manager.FakeBGtutorial = backdrop.AddComponent<eng::CanvasGroup>();

    eng::GameObject& canvas = ui::Element(scene, parent, "Tutorial", ui::Fill()).gameObject();
    manager.Tutorialcanvas = canvas.AddComponent<eng::CanvasGroup>();

    eng::GameObject& panel = ui::Element(scene, canvas, "TutorialPanel", ui::Fill()).gameObject();
    TutorialScreen& screen = *panel.AddComponent<TutorialScreen>();
    parts.screen = &screen;
    TutorialScreen* pages = &screen;
    screen.percentthreshold = 0.2f;
    screen.activeColor = kDotOn;
    screen.inactiveColor = kDotOff;
    const int count = static_cast<int>(std::size(kPages));
    // Must equal the number of entries in `images` and `paginationDots`; both loops below run to
    // the same count.
    screen.totalPages = count;
    for (int i = 0; i < count; ++i)
        screen.images.emplace_back(Page(scene, panel, i, kPages[i]).GetComponent<eng::RectTransform>());

    // Beside the page panel, not inside it, so the controls are not laid out with the pages, and
    // after it, so they lie on top.
    eng::GameObject& controls = ui::Element(scene, canvas, "Controls", ReferenceFrame()).gameObject();
    eng::GameObject& dots = ui::Element(scene, controls, "Dots", ui::FromTop({0, 1440}, {600, 40})).gameObject();
    for (int i = 0; i < count; ++i) {
        // Centres the row for any count: five dots stand at -120, -60, 0, 60 and 120. Ten would
        // span 568 of the strip's 600 units; eleven would overrun it.
        const float x = (static_cast<float>(i) - (count - 1) * 0.5f) * 60.0f;
        eng::UiImage& dot = ui::Panel(scene, dots, "Dot" + std::to_string(i), At({x, 0.0f}, {28.0f, 28.0f}),
                                      i == 0 ? kDotOn : kDotOff);
        dot.sprite = eng::art::kCircle;
        dot.raycastTarget = false;
        screen.paginationDots.emplace_back(&dot);
    }

    ui::MakeButton(scene, controls, "PreviousPage", ui::FromTop({-380, 1560}, {240, 100}), "Back",
                   [pages] { pages->PreviousPage(); }, ui::Palette::quietButton);
    ui::MakeButton(scene, controls, "FirstPage", ui::FromTop({0, 1560}, {420, 100}), "From the top",
                   [pages] { pages->GoToPage1(); }, ui::Palette::quietButton);
    ui::MakeButton(scene, controls, "NextPage", ui::FromTop({380, 1560}, {240, 100}), "Next",
                   [pages] { pages->NextPage(); }, ui::Palette::quietButton);
    ui::Box closeBox;
    // Anchored to the canvas's top right corner instead of the reference frame, so on a taller
    // screen the button stays 30 units from the right edge and 40 from the top.
    closeBox.anchorMin = closeBox.anchorMax = {1.0f, 1.0f};
    closeBox.pivot = {1.0f, 1.0f};
    closeBox.size = {220.0f, 100.0f};
    closeBox.position = {-30.0f, -40.0f};
    parts.closeButton = &ui::MakeButton(scene, canvas, "CloseTutorial", closeBox, "Close",
                                        [tutorial] { tutorial->hidetuto(); }, ui::Palette::quietButton);

    // Neither object contains the other, so each is switched off by itself, once all its children
    // are in place.
    backdrop.SetActive(false);
    canvas.SetActive(false);
    return parts;
}

}  // namespace pegfall
