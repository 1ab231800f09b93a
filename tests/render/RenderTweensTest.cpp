/*
 * Runs colour and alpha tweens on a sprite and a world text against stepped engine time, checking
 * the values midway, at the end, after a kill and after the target's destruction.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/render/RenderTweens.h"

using namespace eng;

namespace {

class RenderTweensTest : public render_test::RenderFixture {};

TEST_F(RenderTweensTest, FadeMovesOnlyAlphaAndColourMovesAllFourChannels) {
    auto* sprite = Add<SpriteRenderer>("peg");
    sprite->color = Color(0, 0, 1, 1);
    DoFade(t.engine.tweens, *sprite, 0.0f, 0.5f).SetEase(Ease::Linear);
    t.Seconds(0.25f);
    EXPECT_NEAR(sprite->color.a, 0.5f, 0.02f);
    // A tint set meanwhile is kept by the fade.
    sprite->color.g = 1.0f;
    // 0.25 s + 0.3 s passes the fade's 0.5 s, so the colour is compared exactly, with no
    // tolerance.
    t.Seconds(0.3f);
    EXPECT_EQ(sprite->color, Color(0, 1, 1, 0));
    EXPECT_FALSE(t.engine.tweens.IsTweening(sprite));

    auto* label = Add<WorldText>("label");
    label->color = Color::White();
    DoColor(t.engine.tweens, *label, Color(0, 1, 0, 0.5f), 1.0f).SetEase(Ease::Linear);
    t.Seconds(0.5f);
    // Halfway from white, red going 1 to 0 stands at 0.5 and alpha going 1 to 0.5 at 0.75.
    EXPECT_NEAR(label->color.r, 0.5f, 0.02f);
    EXPECT_NEAR(label->color.a, 0.75f, 0.02f);
}

TEST_F(RenderTweensTest, KillStopsWhereItStandsAndDestructionEndsTheTweenQuietly) {
    auto* sprite = Add<SpriteRenderer>("hoop");
    DoColor(t.engine.tweens, *sprite, Color(0, 1, 0, 1), 1.0f).SetEase(Ease::Linear);
    t.Seconds(0.5f);
    EXPECT_EQ(t.engine.tweens.Kill(sprite), 1);
    const Color stopped = sprite->color;
    // Covers the half second the killed tween had left, when it would still have changed the
    // colour.
    t.Seconds(0.5f);
    EXPECT_EQ(sprite->color, stopped);

    DoFade(t.engine.tweens, *sprite, 0.0f, 1.0f);
    scene().Destroy(&sprite->gameObject());
    // The tween outlives nothing: its next step finds the link gone.
    t.Frames(3);
    EXPECT_FALSE(t.engine.tweens.IsTweening(sprite));
}

}  // namespace
