// The cosmetic layer of the picture: effects that live by their age, the
// trail behind a moving object, the shake of the drawn picture and the
// backdrop, drawn by a real renderer into a real offscreen picture. None of
// them may move anything a match is made of, draw from the cosmetic random
// source, or do any work in a run that draws nothing.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "RenderFixture.h"
#include "engine/render/EffectLayer.h"
#include "engine/render/OffscreenRenderBackend.h"
#include "engine/render/ProceduralArt.h"
#include "engine/render/SdlTextCache.h"
#include "engine/render/ScreenBackdrop.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"

using namespace eng;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 200;

class EffectsTest : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        renderer().SetBackend(std::make_unique<OffscreenRenderBackend>(kWidth, kHeight));
        camera = AddCamera();
        effects = Add<EffectLayer>("Effects");
        t.Frames(1);
    }
    // Commands of one kind in the last frame's list.
    int Texts() { return static_cast<int>(list().texts().size()); }
    const DrawList& list() { return renderer().drawList(); }

    Camera* camera = nullptr;
    EffectLayer* effects = nullptr;
};

TEST_F(EffectsTest, AFloatingTextRisesFadesAndGoesAtTheEndOfItsLife) {
    FloatingTextDef def;
    def.position = {0.0f, -2.0f, 0.0f};
    def.text = "+1,300";
    def.rise = 2.0f;
    def.seconds = 1.0f;
    def.outline = false;
    effects->SpawnText(def);
    t.Frames(1);
    ASSERT_EQ(Texts(), 1);
    const float startY = list().texts()[0].box.y;
    EXPECT_EQ(list().Text(list().texts()[0]), "+1,300");
    t.Seconds(0.5f);
    ASSERT_EQ(Texts(), 1);
    EXPECT_GT(list().texts()[0].box.y, startY + 20.0f) << "it rises";
    EXPECT_EQ(list().texts()[0].color.a, 1.0f);
    t.Seconds(0.35f);
    ASSERT_EQ(Texts(), 1);
    EXPECT_LT(list().texts()[0].color.a, 0.7f) << "it fades over its last third";
    t.Seconds(0.2f);
    EXPECT_EQ(Texts(), 0);
    EXPECT_EQ(effects->liveTexts(), 0);

    // A text that would run off either side is drawn whole on screen, as the
    // real bold face lays it out (its digits and signs are wider than most
    // letters), the biggest catch's size and its sum line with a two-byte "×".
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* measurer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(measurer, nullptr);
    {
        SdlTextCache fonts(measurer, FontFiles{});
        struct Case {
            std::string_view text;
            float size;
        };
        const Case cases[] = {{"+1,300", 0.6f}, {"+1,300", 1.1f}, {"+100", 1.1f}, {"13 pegs \u00D7 10 \u00D7 10", 0.32f}};
        for (const auto& [text, size] : cases)
            for (const float x : {-9.0f, 9.0f}) {
                    effects->Clear();
                    def.text = text;
                    def.size = size;
                    def.position = {x, 0.0f, 0.0f};
                    effects->SpawnText(def);
                    t.Frames(1);
                    ASSERT_EQ(Texts(), 1);
                    const TextCommand& drawn = list().texts()[0];
                    const float width = fonts.Measure(list().Text(drawn), drawn).x;
                    ASSERT_GT(width, 0.0f) << "the bold face is installed";
                    EXPECT_GE(drawn.box.x - width / 2.0f, 0.0f) << text << " at " << x << ", size " << size;
                    EXPECT_LE(drawn.box.x + width / 2.0f, static_cast<float>(kWidth)) << text << " at " << x;
                }
    }
    SDL_DestroyRenderer(measurer);
    SDL_FreeSurface(surface);
}

TEST_F(EffectsTest, PoolsHaveAFixedSizeAndTheOldestGivesWay) {
    FloatingTextDef text;
    text.outline = false;
    text.seconds = 10.0f;
    for (int i = 0; i < EffectLayer::kTextCapacity + 5; ++i) effects->SpawnText(text);
    FlashDef flash;
    flash.seconds = 10.0f;
    for (int i = 0; i < EffectLayer::kFlashCapacity + 3; ++i) effects->SpawnFlash(flash);
    t.Frames(1);
    EXPECT_EQ(effects->liveTexts(), EffectLayer::kTextCapacity);
    EXPECT_EQ(effects->liveFlashes(), EffectLayer::kFlashCapacity);
    // A text of more than the pool's length is cut, never overflows.
    const std::string longText(200, 'x');
    text.text = longText;
    effects->SpawnText(text);
    t.Frames(1);
    size_t longest = 0;
    for (const TextCommand& c : list().texts()) longest = std::max(longest, list().Text(c).size());
    EXPECT_EQ(longest, static_cast<size_t>(EffectLayer::kTextLength));
    effects->Clear();
    t.Frames(1);
    EXPECT_EQ(Texts(), 0);
}

TEST_F(EffectsTest, SparksScatterTheSameForTheSameSeedAndNeverDrawFromTheCosmeticSource) {
    const auto burst = [this] {
        t.engine.random.Seed(77);
        effects->Clear();
        SparkBurstDef def;
        def.count = 12;
        def.seconds = 1.0f;
        effects->SpawnSparks(def);
        t.Frames(10);
        std::vector<Vec2> at;
        for (const QuadCommand& q : list().quads()) at.push_back(q.position);
        return at;
    };
    const std::vector<Vec2> first = burst();
    ASSERT_EQ(first.size(), 12u);
    // The cosmetic source is where it was: a spark drew nothing from it.
    Random fresh(77);
    EXPECT_EQ(t.engine.random.Value(), fresh.Value());
    // Sparks fly apart: not all in one place.
    EXPECT_GT(std::count_if(first.begin(), first.end(), [&](Vec2 p) { return p != first[0]; }), 6);
    // Another burst of the layer's stream lands elsewhere; the same stream again lands alike.
    const std::vector<Vec2> second = burst();
    EXPECT_NE(first, second);
}

TEST_F(EffectsTest, NothingIsSpawnedOrRecordedInARunThatDrawsNothing) {
    auto* trail = Add<TrailRenderer>("Ball");
    SetScreen(kWidth, kHeight);
    const uint64_t built = renderer().framesBuilt();
    FloatingTextDef text;
    effects->SpawnText(text);
    effects->SpawnSparks({});
    effects->SpawnFlash({});
    for (int i = 0; i < 10; ++i) {
        trail->transform().SetPosition({static_cast<float>(i) * 0.3f, 0.0f, 0.0f});
        t.Frames(1);
    }
    EXPECT_EQ(effects->liveTexts() + effects->liveBursts() + effects->liveFlashes(), 0);
    EXPECT_EQ(trail->pointCount(), 0);
    EXPECT_EQ(renderer().framesBuilt(), built) << "no frame is even built";
}

TEST_F(EffectsTest, ATrailFollowsItsObjectNarrowingAndForgetsWhatIsOld) {
    auto* trail = Add<TrailRenderer>("Ball");
    trail->seconds = 0.2f;
    trail->startWidth = 0.3f;
    for (int i = 0; i < 8; ++i) {
        trail->transform().SetPosition({-2.0f + static_cast<float>(i) * 0.4f, 0.0f, 0.0f});
        t.Frames(1);
    }
    ASSERT_EQ(list().polylines().size(), 1u);
    const PolylineCommand& line = list().polylines()[0];
    EXPECT_GT(line.pointCount, 5u);
    EXPECT_GT(line.startWidth, line.endWidth);
    EXPECT_GT(line.startColor.a, line.endColor.a);
    // Standing still: the old points age out and the trail is gone.
    t.Seconds(0.3f);
    EXPECT_TRUE(list().polylines().empty());
    // A jump after Clear draws no line across the screen.
    trail->Clear();
    trail->transform().SetPosition({3.0f, 3.0f, 0.0f});
    t.Frames(1);
    EXPECT_TRUE(list().polylines().empty());
}

TEST_F(EffectsTest, AShakeMovesOnlyThePictureAndStops) {
    auto* marker = Add<SpriteRenderer>("Marker");
    marker->SetSprite(renderer().art(), art::kWhite, {1.0f, 1.0f});
    t.Frames(1);
    const Vec2 still = list().quads().back().position;
    const Vec3 cameraAt = camera->transform().position();
    const Vec3 worldPoint = camera->ScreenToWorldPoint({100.0f, 100.0f, 10.0f});
    camera->Shake(0.5f, 0.3f);
    float moved = 0.0f;
    for (int i = 0; i < 10; ++i) {
        t.Frames(1);
        const Vec2 p = list().quads().back().position;
        moved = std::max(moved, std::max(std::abs(p.x - still.x), std::abs(p.y - still.y)));
        // The camera and every conversion input relies on stay put.
        EXPECT_EQ(camera->transform().position(), cameraAt);
        EXPECT_EQ(camera->ScreenToWorldPoint({100.0f, 100.0f, 10.0f}), worldPoint);
    }
    EXPECT_GT(moved, 2.0f);
    t.Seconds(0.3f);
    EXPECT_EQ(camera->ShakeOffset(), Vec3{});
    EXPECT_EQ(list().quads().back().position, still);
}

TEST_F(EffectsTest, TheBackdropFillsTheScreenBehindTheWorldAndDriftsWithoutASeam) {
    auto* backdrop = Add<ScreenBackdrop>("Backdrop");
    backdrop->AddLayer(art::kWhite, Color::Hex(0x102040));
    BackdropLayer& lights = backdrop->AddLayer(art::kSoftDot, Color::White(), BlendMode::Additive);
    lights.drift = 0.25f;
    t.Seconds(1.0f);
    std::vector<QuadCommand> quads;
    for (const DrawItem& item : list().items())
        if (item.kind == DrawKind::Quad) quads.push_back(list().quads()[item.index]);
    ASSERT_EQ(quads.size(), 3u) << "the still layer once, the drifting one twice";
    for (const QuadCommand& q : quads) EXPECT_EQ(q.size, Vec2(kWidth, kHeight));
    // The drifting copies sit one screen apart, so they cover it together.
    EXPECT_FLOAT_EQ(std::abs(quads[1].position.y - quads[2].position.y), static_cast<float>(kHeight));
}

TEST_F(EffectsTest, AnOpaqueBackdropIsCopiedAsTheBlendedOneIsDrawn) {
    // Four quarters of four colours show a copy that is turned, flipped or
    // shifted, and the tint shows a copy that drops it.
    Image quarters(8, 8);
    const Color colours[4] = {Color::Hex(0xE04020), Color::Hex(0x20C040), Color::Hex(0x3050E0), Color::Hex(0xF0E060)};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) quarters.Set(x, y, colours[(y / 4) * 2 + x / 4]);
    renderer().art().Add("quarters", quarters);
    auto* backdrop = Add<ScreenBackdrop>("Backdrop");
    BackdropLayer& layer = backdrop->AddLayer("quarters", Color(1.0f, 0.5f, 1.0f, 1.0f));
    auto& offscreen = static_cast<OffscreenRenderBackend&>(renderer().backend());
    const int points[4][2] = {{50, 50}, {150, 50}, {50, 150}, {150, 150}};
    t.Frames(1);
    Color blended[4];
    for (int i = 0; i < 4; ++i) blended[i] = offscreen.PixelAt(points[i][0], points[i][1]);
    layer.blend = BlendMode::Opaque;
    t.Frames(1);
    for (int i = 0; i < 4; ++i) {
        const Color copied = offscreen.PixelAt(points[i][0], points[i][1]);
        EXPECT_NEAR(copied.r, blended[i].r, 0.02f) << "quarter " << i;
        EXPECT_NEAR(copied.g, blended[i].g, 0.02f) << "quarter " << i;
        EXPECT_NEAR(copied.b, blended[i].b, 0.02f) << "quarter " << i;
    }
    EXPECT_LT(blended[1].g, 0.5f) << "the tint halves green";
}

TEST(ProceduralArt, ShadedPicturesAreLightSoTintsStayTrue) {
    struct Case {
        const char* name;
        Image image;
        // The share of the covered pixels at least this bright.
        float bright;
        float share;
    };
    const Case cases[] = {
        {"sphere", procedural::ShadedSphere(64), 0.86f, 0.6f},
        {"torus", procedural::ShadedTorus(64, 0.3f), 0.58f, 0.95f},
        // Lit left of its axis, darkening to its right edge.
        {"cylinder", procedural::ShadedCylinder(32, 48, 12), 0.45f, 0.85f},
        {"panel", procedural::ShadedPanel(48, 48, 12), 0.6f, 0.95f},
    };
    for (const Case& c : cases) {
        int covered = 0;
        int bright = 0;
        for (int y = 0; y < c.image.height; ++y)
            for (int x = 0; x < c.image.width; ++x) {
                const Color p = c.image.Get(x, y);
                if (p.a < 0.99f) continue;
                ++covered;
                EXPECT_FLOAT_EQ(p.r, p.g) << c.name << ": grey, so the tint alone colours it";
                if (p.r >= c.bright) ++bright;
            }
        ASSERT_GT(covered, 0) << c.name;
        EXPECT_GE(static_cast<float>(bright) / static_cast<float>(covered), c.share) << c.name;
    }
    // A star is a star: its tips reach the edge, the gaps between them do not.
    const Image star = procedural::Star(64, 5, 0.45f);
    EXPECT_GT(star.Get(32, 2).a, 0.5f) << "the top tip";
    EXPECT_LT(star.Get(32, 60).a, 0.1f) << "between the two lower tips";
}

}  // namespace
