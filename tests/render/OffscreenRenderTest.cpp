/*
 * Draws small scenes into an offscreen picture and reads single pixels back to see what was really
 * drawn. A test places sprites, lines, particles or text in world units, renders a frame, and
 * compares the pixel under a world point with the expected colour. The renderer owns the backend,
 * while the fixture keeps a plain pointer to it for reading pixels. Files go to a temporary folder
 * that is removed after each test.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "RenderFixture.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/OffscreenRenderBackend.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

using namespace eng;

namespace {

constexpr int kWidth = 216;
constexpr int kHeight = 384;
// 384 pixels show 10 world units.
constexpr float kPixelsPerUnit = 38.4f;
// Stands for "nothing drawn here". Its red of 0.1 is far below the thresholds that look for bright
// text.
const Color kBackground = Color(0.1f, 0.2f, 0.3f, 1.0f);

// Alpha is not compared. The default tolerance is about five steps of an 8-bit channel.
bool Near(Color a, Color b, float tolerance = 0.02f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

std::string Describe(Color c) { return testing::PrintToString(std::vector<float>{c.r, c.g, c.b, c.a}); }

class OffscreenRenderTest : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        auto backend = std::make_unique<OffscreenRenderBackend>(kWidth, kHeight);
        // Taken before the move, since the renderer owns the backend from then on.
        offscreen = backend.get();
        renderer().SetBackend(std::move(backend));
        ASSERT_TRUE(offscreen->valid());
        AddCamera()->backgroundColor = kBackground;
        // The test's name is part of the path, so two tests of this fixture do not share a folder.
        folder = std::filesystem::temp_directory_path() /
                 ("pegfall-render-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    SpriteRenderer* Sprite(std::string_view picture, Vec2 size, Vec3 at, Color color, int order = 0) {
        auto* sprite = Add<SpriteRenderer>(std::string(picture), at);
        sprite->SetSprite(renderer().art(), picture, size);
        sprite->color = color;
        sprite->sortingOrder = order;
        return sprite;
    }

    // The pixel under a world point.
    Color At(Vec2 world) {
        // The world's origin is the middle of the picture and the fraction is cut off: (1.5, -3)
        // gives 108 + 57.6 and 192 - 115.2, so pixel (165, 76).
        return offscreen->PixelAt(static_cast<int>(kWidth / 2 + world.x * kPixelsPerUnit),
                                  static_cast<int>(kHeight / 2 + world.y * kPixelsPerUnit));
    }

    OffscreenRenderBackend* offscreen = nullptr;
    std::filesystem::path folder;
};

TEST_F(OffscreenRenderTest, ASmallSceneIsDrawnInOrderWithTintsAlphaLinesAndText) {
    Sprite(art::kCircle, {2.0f, 2.0f}, {0, 0, 0}, Color::Red());
    Sprite(art::kWhite, {1.0f, 1.0f}, {-1.5f, 3.0f, 0}, Color(0, 0, 1, 1), 0);
    // Drawn later in the code but ordered below: the green one is on top.
    Sprite(art::kWhite, {1.0f, 1.0f}, {-1.2f, 3.0f, 0}, Color(0, 1, 0, 1), 1);
    Sprite(art::kWhite, {1.0f, 1.0f}, {1.5f, -3.0f, 0}, Color(1, 1, 1, 0.5f));
    Sprite(art::kRoundedRect, {2.0f, 1.0f}, {1.2f, 3.0f, 0}, Color(1, 0.5f, 0, 1))->sprite.border = 0.4f;
    auto* line = Add<LineRenderer>("line");
    line->SetPositionCount(3);
    line->SetPosition(0, {-2.0f, -1.5f, 0});
    line->SetPosition(1, {0.0f, -1.5f, 0});
    line->SetPosition(2, {2.0f, -1.5f, 0});
    line->SetWidth(0.2f);
    line->SetColor(Color(1, 1, 0, 1));
    auto* label = Add<WorldText>("label", {0.0f, 4.3f, 0.0f});
    label->text = "x4";
    label->fontSize = 0.8f;

    t.Frames(1);
    EXPECT_EQ(renderer().framesBuilt(), 1u);

    EXPECT_TRUE(Near(offscreen->PixelAt(1, 1), kBackground)) << Describe(offscreen->PixelAt(1, 1));
    EXPECT_TRUE(Near(At({0.0f, 0.0f}), Color::Red())) << Describe(At({0, 0}));
    // Just outside the disc, inside its square: the picture's transparent corner.
    EXPECT_TRUE(Near(At({0.85f, 0.85f}), kBackground)) << Describe(At({0.85f, 0.85f}));
    // Blue spans x from -2.0 to -1.0 and green from -1.7 to -0.7, so -1.9 is blue alone and -1.35
    // lies in the overlap, where order 1 covers order 0.
    EXPECT_TRUE(Near(At({-1.9f, 3.0f}), Color(0, 0, 1, 1)));
    EXPECT_TRUE(Near(At({-1.35f, 3.0f}), Color(0, 1, 0, 1))) << Describe(At({-1.35f, 3.0f}));
    // Half of white over the background: red goes from 0.1 to 0.55, green from 0.2 to 0.6, blue
    // from 0.3 to 0.65.
    EXPECT_TRUE(Near(At({1.5f, -3.0f}), Lerp(kBackground, Color::White(), 0.5f), 0.03f)) << Describe(At({1.5f, -3.0f}));
    EXPECT_TRUE(Near(At({1.0f, -1.5f}), Color(1, 1, 0, 1))) << Describe(At({1.0f, -1.5f}));
    // The line is 0.2 wide around y = -1.5, so it ends at -1.6.
    EXPECT_TRUE(Near(At({1.0f, -1.8f}), kBackground));
    // The rounded rectangle: filled inside, its corner cut away.
    EXPECT_TRUE(Near(At({1.2f, 3.0f}), Color(1, 0.5f, 0, 1))) << Describe(At({1.2f, 3.0f}));
    // This point is 0.02 units inside both edges, where only a square corner would reach; the next
    // check, at the same x but half height, must be filled.
    EXPECT_TRUE(Near(At({1.2f + 0.98f, 3.0f + 0.48f}), kBackground)) << Describe(At({2.18f, 3.48f}));
    EXPECT_TRUE(Near(At({1.2f + 0.98f, 3.0f}), Color(1, 0.5f, 0, 1)));

    // The label: some bright pixels around its anchor, none far from it.
    int bright = 0;
    // Walks the top 40 rows, 383 down to 344. The label's anchor is at about row 357, and the
    // sprites end near row 326, so no other shape is counted.
    for (int y = 0; y < 40; ++y)
        for (int x = 70; x < 146; ++x)
            if (offscreen->PixelAt(x, kHeight - 1 - y).r > 0.8f) ++bright;
    EXPECT_GT(bright, 30);

    // Saved and read back: the same pixels.
    const std::string path = (folder / "scene.png").string();
    ASSERT_TRUE(renderer().SaveFramePng(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // Converted so that each pixel is one 32-bit value, whatever format the file was loaded in.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, kWidth);
    EXPECT_EQ(rgba->h, kHeight);
    // Background, the middle of the disc, background again, and the rounded rectangle.
    for (auto [x, y] : {std::pair{1, 1}, std::pair{108, 192}, std::pair{50, 40}, std::pair{170, 307}}) {
        // The file's rows run from the top and PixelAt counts from the bottom, so y = 1 is row
        // 382. The pitch is in bytes, hence the division by 4.
        const Uint32 value = static_cast<const Uint32*>(rgba->pixels)[(kHeight - 1 - y) * (rgba->pitch / 4) + x];
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_GetRGBA(value, rgba->format, &r, &g, &b, &a);
        // One 8-bit step is about 0.0039, so this allows for rounding and no more.
        EXPECT_TRUE(Near(Color(r / 255.0f, g / 255.0f, b / 255.0f, 1), offscreen->PixelAt(x, y), 0.005f)) << x << "," << y;
    }
    SDL_FreeSurface(rgba);
}

TEST_F(OffscreenRenderTest, AdditiveParticlesBrightenAndAResizedPictureIsCleared) {
    auto* effect = Add<ParticleSystem>("burst");
    effect->Stop(true);
    effect->bursts = {{0.0f, 30}};
    // Without speed or gravity the particles stay where they start and pile up on one spot.
    effect->startSpeed = {0.0f, 0.0f};
    effect->gravity = {};
    effect->startSize = {1.0f, 1.0f};
    effect->startColor = Color(0.1f, 0.1f, 0.1f, 1.0f);
    effect->texture = renderer().art().Find(art::kWhite);
    effect->blend = BlendMode::Additive;
    // Started only after everything is set. No engine frame runs before the render, so the burst
    // at time 0 has to be there from Play itself.
    effect->Play();
    renderer().RenderFrame();
    // Thirty additive layers of 0.1 saturate to white.
    EXPECT_TRUE(Near(At({0, 0}), Color::White())) << Describe(At({0, 0}));
    offscreen->Resize(64, 64);
    // The particles would cover the middle of the small picture, so they are removed before its
    // background is checked there.
    effect->Stop(true);
    renderer().RenderFrame();
    EXPECT_EQ(renderer().screenSize(), (Vec2{64, 64}));
    // Read by pixel, because At still reckons with the first picture's size.
    EXPECT_TRUE(Near(offscreen->PixelAt(32, 32), kBackground));
}

TEST_F(OffscreenRenderTest, RotationTurnsCounterClockwiseAndAReplacedPictureIsUploadedAgain) {
    const TextureId bar = renderer().art().Add("bar", [] {
        Image image(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) image.Set(x, y, Color::White());
        return image;
    });
    auto* sprite = Add<SpriteRenderer>("bar");
    sprite->sprite.texture = bar;
    sprite->sprite.size = {2.0f, 0.2f};
    // A quarter turn counter-clockwise about its left end: the bar points up.
    sprite->sprite.pivot = {0.0f, 0.5f};
    sprite->transform().SetEulerAngles({0, 0, 90});
    renderer().RenderFrame();
    // The turned bar reaches from (0, 0) to (0, 2). A clockwise turn would light (0, -0.5), and no
    // turn at all would light (1.5, 0).
    EXPECT_TRUE(Near(At({0.0f, 1.5f}), Color::White())) << Describe(At({0.0f, 1.5f}));
    EXPECT_TRUE(Near(At({0.0f, -0.5f}), kBackground));
    EXPECT_TRUE(Near(At({1.5f, 0.0f}), kBackground));

    // Added under the same name while the sprite keeps the id from the first call, so green can
    // appear only if that id now shows the new picture.
    renderer().art().Add("bar", [] {
        Image image(1, 1);
        image.Set(0, 0, Color(0, 1, 0, 1));
        return image;
    });
    renderer().RenderFrame();
    EXPECT_TRUE(Near(At({0.0f, 1.5f}), Color(0, 1, 0, 1))) << Describe(At({0.0f, 1.5f}));
}

TEST_F(OffscreenRenderTest, TextIsPlacedByItsAlignmentAroundItsAnchor) {
    auto* label = Add<WorldText>("label", {0.0f, 0.0f, 0.0f});
    label->text = "MMMM";
    label->fontSize = 0.6f;
    label->color = Color::White();
    // Where the lit pixels of the label lie, in screen pixels.
    auto extent = [&] {
        renderer().RenderFrame();
        // The limits start inside out, so a picture with no lit pixel returns a maxX of -1, which
        // the first check below looks for.
        int minX = kWidth, maxX = -1, minY = kHeight, maxY = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (offscreen->PixelAt(x, y).r > 0.6f) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        return std::array<int, 4>{minX, maxX, minY, maxY};
    };
    const int cx = kWidth / 2;
    const int cy = kHeight / 2;
    auto centred = extent();
    ASSERT_GE(centred[1], 0) << "no text drawn";
    EXPECT_LT(centred[0], cx);
    EXPECT_GT(centred[1], cx);
    EXPECT_NEAR((centred[0] + centred[1]) * 0.5f, cx, 3.0f);
    EXPECT_LT(centred[2], cy);
    EXPECT_GT(centred[3], cy);

    label->horizontal = HorizontalAlign::Left;
    label->vertical = VerticalAlign::Bottom;
    auto leftBottom = extent();
    // Left and Bottom name the side of the text that sits on the anchor, so the text itself lies
    // to the right of it and above.
    EXPECT_GE(leftBottom[0], cx);
    EXPECT_GE(leftBottom[2], cy);

    label->horizontal = HorizontalAlign::Right;
    label->vertical = VerticalAlign::Top;
    auto rightTop = extent();
    EXPECT_LE(rightTop[1], cx);
    EXPECT_LE(rightTop[3], cy);
    // The same text, the same size, wherever it is anchored.
    EXPECT_EQ(rightTop[1] - rightTop[0], leftBottom[1] - leftBottom[0]);
}

TEST_F(OffscreenRenderTest, ClipsCutUiQuadsAndAFailedSaveIsReported) {
    renderer().AddContributor([](Engine&, DrawList& list) {
        list.PushClip({0, 0, 50, 50});
        QuadCommand quad;
        quad.position = {50, 50};
        // Centred on (50, 50), the quad would cover 10 to 90 both ways. Pixel (30, 30) is inside
        // the clip as well; (70, 70) is in the quad but outside the clip.
        quad.size = {80, 80};
        quad.color = Color(1, 0, 1, 1);
        list.AddQuad(quad, DrawLayer::Ui, 0);
        list.PopClip();
    });
    renderer().RenderFrame();
    EXPECT_TRUE(Near(offscreen->PixelAt(30, 30), Color(1, 0, 1, 1)));
    EXPECT_TRUE(Near(offscreen->PixelAt(70, 70), kBackground));
    ScopedLogCapture log;
    // These inner folders are never created, so the file cannot be opened; the save must return
    // false and log exactly one error.
    const std::string bad = (folder / "missing" / "dir" / "x.png").string();
    EXPECT_FALSE(renderer().SaveFramePng(bad));
    EXPECT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(log->lines.at(0).level, LogLevel::Error);
}

}  // namespace
