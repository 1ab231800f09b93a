/*
 * Checks the store of named pictures and the shapes drawn in code that fill it. Add ties a name to
 * a finished image or to a generator, Find turns a name into an id, and image runs a generator
 * when its picture is first asked for. Version and revision numbers tell users of a picture that
 * its pixels changed. With deferral on, asking for a slow picture only queues it, and a later
 * DrawDeferred call does the drawing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/ArtLibrary.h"
#include "engine/render/ProceduralArt.h"

using namespace eng;

namespace {

TEST(ArtLibraryTest, StandardPicturesAreNamedAndDrawnOnlyWhenFirstAskedFor) {
    int drawn = 0;
    ArtLibrary art;
    // The white picture is what kNoTexture stands for, so finding it gives the same id as an
    // unknown name, but the other standard names must not.
    EXPECT_EQ(art.Find(art::kWhite), kNoTexture);
    for (std::string_view name : {art::kCircle, art::kRing, art::kRoundedRect, art::kGlow, art::kSoftDot, art::kBall,
                                  art::kGradientVertical, art::kGradientHorizontal}) {
        SCOPED_TRACE(std::string(name));
        const TextureId id = art.Find(name);
        EXPECT_NE(id, kNoTexture);
        EXPECT_EQ(art.name(id), name);
        EXPECT_FALSE(art.image(id).empty());
    }
    const TextureId custom = art.Add("custom", [&drawn] {
        ++drawn;
        return procedural::Circle(8);
    });
    // Add only stores the generator; the two image calls that follow run it once and then reuse
    // the result.
    EXPECT_EQ(drawn, 0);
    art.image(custom);
    art.image(custom);
    EXPECT_EQ(drawn, 1);
}

TEST(ArtLibraryTest, ReplacingAPictureKeepsItsIdAndBumpsItsVersion) {
    ArtLibrary art;
    const TextureId id = art.Add("peg", procedural::Circle(16));
    const uint32_t before = art.version(id);
    // The id has to survive replacement so that holders of it need no new lookup; the version is
    // their only sign that the pixels differ.
    EXPECT_EQ(art.Add("peg", procedural::Ring(32, 0.5f)), id);
    EXPECT_GT(art.version(id), before);
    EXPECT_EQ(art.image(id).width, 32);
}

TEST(ArtLibraryTest, UnknownNamesAndBrokenGeneratorsFallBackToWhiteWithAnError) {
    ArtLibrary art;
    ScopedLogCapture log;
    EXPECT_EQ(art.Find("nope"), kNoTexture);
    EXPECT_TRUE(log->Contains("No picture named 'nope' in the art library; drawing a plain quad instead", LogLevel::Error));
    const TextureId broken = art.Add("broken", [] { return Image(); });
    // The generator runs inside this call, so the error checked next can only be logged after it.
    EXPECT_EQ(art.image(broken).width, 1);
    EXPECT_TRUE(log->Contains("Picture 'broken' came out empty or malformed; using a white pixel", LogLevel::Error));
    // An id that was never handed out reads as the white pixel.
    EXPECT_EQ(art.image(999).width, 1);
}

// A slow picture is drawn on first use unless the library defers slow
// pictures: then it shows as one pixel of its stand-in colour until
// DrawDeferred draws it, with a new version and revision so backends upload it
// and a kept frame is drawn again. Other pictures are never deferred.
TEST(ArtLibraryTest, SlowPicturesShowTheirStandInUntilDrawnWhenDeferred) {
    const Color standIn = Color::Hex(0x102040);
    for (const bool defer : {false, true}) {
        SCOPED_TRACE(defer ? "deferred" : "drawn on first use");
        int drawn = 0;
        ArtLibrary art;
        art.DeferSlowPictures(defer);
        const TextureId slow = art.Add("sky", [&drawn] {
            ++drawn;
            return procedural::Circle(32);
        }, standIn);
        const TextureId quick = art.Add("dot", procedural::Circle(8));
        EXPECT_EQ(art.image(quick).width, 8);
        const uint32_t version = art.version(slow);
        const uint64_t revision = art.revision();
        if (!defer) {
            EXPECT_EQ(art.image(slow).width, 32);
            EXPECT_FALSE(art.DrawDeferred());
            EXPECT_EQ(art.version(slow), version);
            continue;
        }
        // Not asked for yet: nothing waits.
        EXPECT_FALSE(art.DrawDeferred());
        const Image& shown = art.image(slow);
        ASSERT_EQ(shown.width, 1);
        EXPECT_EQ(shown.Get(0, 0), Color(standIn.r, standIn.g, standIn.b, 1.0f));
        // Asking again while the picture waits must not run the generator.
        art.image(slow);
        EXPECT_EQ(drawn, 0);

        ASSERT_TRUE(art.DrawDeferred());
        EXPECT_EQ(drawn, 1);
        EXPECT_EQ(art.image(slow).width, 32);
        EXPECT_GT(art.version(slow), version);
        EXPECT_GT(art.revision(), revision);
        // The queue is empty again, so a further call reports no work and does not redraw.
        EXPECT_FALSE(art.DrawDeferred());
        EXPECT_EQ(drawn, 1);
    }
}

TEST(ProceduralArtTest, ShapesAreAntiAliasedWhiteMasks) {
    const Image circle = procedural::Circle(64);
    EXPECT_EQ(circle.Get(32, 32), Color::White());
    EXPECT_EQ(circle.Get(0, 0).a, 0.0f);
    // Along the edge some pixels are partly covered: the anti-aliasing.
    int partial = 0;
    for (int x = 0; x < 64; ++x) {
        const float a = circle.Get(x, 10).a;
        if (a > 0.05f && a < 0.95f) ++partial;
    }
    // Row 10 crosses the outline once on the left and once on the right, so at least one soft
    // pixel is expected at each crossing.
    EXPECT_GE(partial, 2);

    const Image ring = procedural::Ring(64, 0.25f);
    EXPECT_EQ(ring.Get(32, 32).a, 0.0f);
    // Row 2 lies about 29.5 pixels from the centre, inside the band of the ring, while the centre
    // itself is the hole.
    EXPECT_NEAR(ring.Get(32, 2).a, 1.0f, 1e-6f);

    const Image box = procedural::RoundedRect(40, 20, 8);
    EXPECT_EQ(box.Get(0, 0).a, 0.0f);
    EXPECT_EQ(box.Get(20, 0).a, 1.0f);
    // The border is one pixel more than the corner radius of 8.
    EXPECT_EQ(box.sliceBorder, 9);

    // A glow fades steadily from its centre.
    const Image glow = procedural::Glow(64, 2.0f);
    // Starts above any alpha, so the first comparison, at the centre, passes.
    float previous = 2.0f;
    for (int x = 32; x < 64; x += 4) {
        EXPECT_LT(glow.Get(x, 32).a, previous);
        previous = glow.Get(x, 32).a;
    }

    // Three rows put the middle one exactly half way: blue goes from 0 to 1 and is 0.5 there, and
    // alpha reaches 0 in the last row.
    const Image gradient = procedural::Gradient(2, 3, Color::Red(), Color(0, 0, 1, 0), true);
    EXPECT_EQ(gradient.Get(0, 0), Color::Red());
    EXPECT_NEAR(gradient.Get(1, 1).b, 0.5f, 0.01f);
    EXPECT_EQ(gradient.Get(0, 2).a, 0.0f);
}

}  // namespace
