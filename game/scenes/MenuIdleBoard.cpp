/*
 * Runs a small ball-and-pegs bounce in the frame's own coordinates and draws it as quads. Awake
 * must run first: it looks up the art, lays out the pegs and seeds the generator. Update then
 * either waits for the next drop or advances the falling ball in small steps, and Draw only reads
 * the result. Hits are stored as times on the engine's unscaled clock, so the glow and the lit
 * count both follow from the time passed, with nothing to reset.
 */
#include "game/scenes/MenuIdleBoard.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "game/art/GameArt.h"

namespace pegfall {

namespace {

// The board's top and the line below which a ball is gone (frame units).
constexpr float kDropY = 900.0f;
constexpr float kGoneY = 120.0f;
// How long a peg glows after a hit.
constexpr double kLitSeconds = 1.4;
constexpr uint64_t kIdleStream = 0x1D1Eu;

}  // namespace

// The board is scenery, so it opts out of pointer hits.
MenuIdleBoard::MenuIdleBoard() { raycastTarget = false; }

void MenuIdleBoard::Awake() {
    Graphic::Awake();
    // Registration comes before the lookups below, which find the peg and ball by name.
    art::RegisterGameArt(engine());
    eng::ArtLibrary& library = engine().Service<eng::Renderer>().art();
    pegArt_ = library.Find(art::kPeg);
    ballArt_ = library.Find(art::kBall);
    glowArt_ = library.Find(eng::art::kGlow);
    // Three staggered rows under the title: 6, 5 and 6 pegs.
    int n = 0;
    for (int row = 0; row < 3; ++row) {
        const int count = row == 1 ? 5 : 6;
        const float y = 420.0f - 95.0f * static_cast<float>(row);
        for (int i = 0; i < count && n < kPegCount; ++i) {
            // Centres a row on x = 0 with 150 units between pegs: six pegs run from -375 to 375,
            // five from -300 to 300, which puts the middle row's pegs in the gaps of the others.
            const float x = (static_cast<float>(i) - (static_cast<float>(count) - 1.0f) * 0.5f) * 150.0f;
            pegs_[static_cast<size_t>(n++)] = {x, y};
        }
    }
    // Far enough in the past that no peg counts as lit when the clock is near zero.
    litAt_.fill(-100.0);
    random_.Seed(engine().random.SeedValue(), kIdleStream);
    waitUntil_ = 0.4;
}

int MenuIdleBoard::litPegs() const {
    const double now = engine().time.unscaledTime;
    return static_cast<int>(std::count_if(litAt_.begin(), litAt_.end(), [now](double t) { return now - t < kLitSeconds; }));
}

void MenuIdleBoard::Drop() {
    falling_ = true;
    // A draw of 0.75 starts the ball at x = 140 and a draw of 0.5 in the middle.
    ball_ = {(random_.NextFloat() - 0.5f) * 560.0f, kDropY};
    velocity_ = {(random_.NextFloat() - 0.5f) * 160.0f, 0.0f};
}

void MenuIdleBoard::Step(float dt) {
    velocity_.y -= gravity * dt;
    ball_ = ball_ + velocity_ * dt;
    const float reach = pegRadius + ballRadius;
    for (size_t i = 0; i < pegs_.size(); ++i) {
        const eng::Vec2 d = ball_ - pegs_[i];
        const float distance = std::sqrt(d.x * d.x + d.y * d.y);
        // Exactly on a peg's centre there is no direction to push in, and the division below would
        // be by zero.
        if (distance >= reach || distance <= 0.0f) continue;
        const eng::Vec2 normal = d * (1.0f / distance);
        // Out of the peg, and the velocity reflected about the contact normal.
        ball_ = pegs_[i] + normal * reach;
        const float along = velocity_.x * normal.x + velocity_.y * normal.y;
        // Only an approaching ball is reflected. With bounce 0.55, a speed of -1000 along the
        // normal becomes 550; the sideways part is kept.
        if (along < 0.0f) velocity_ = velocity_ - normal * ((1.0f + bounce) * along);
        // A little sideways kick so a ball never balances on a peg.
        velocity_.x += (random_.NextFloat() - 0.5f) * 90.0f;
        litAt_[i] = engine().time.unscaledTime;
    }
    if (ball_.y < kGoneY || std::fabs(ball_.x) > 560.0f) {
        falling_ = false;
        waitUntil_ = engine().time.unscaledTime + pause;
    }
}

void MenuIdleBoard::Update() {
    const eng::Renderer* renderer = engine().FindService<eng::Renderer>();
    // Nobody sees it in a run that draws nothing.
    if (!renderer || !renderer->backend().drawsPixels()) return;
    if (!falling_) {
        if (engine().time.unscaledTime >= waitUntil_) Drop();
        return;
    }
    // Small steps keep fast bounces from passing through a peg.
    const float dt = std::min(engine().time.unscaledDeltaTime, 0.05f);
    for (int i = 0; i < 4; ++i) Step(dt * 0.25f);
}

void MenuIdleBoard::Draw(const eng::UiDrawContext& context) const {
    const float alpha = color.a * context.groupAlpha;
    if (!(alpha > 0.0f)) return;
    const eng::Vec2 scale = context.pose.Scale();
    const float unit = std::fabs(scale.y);
    const double now = engine().time.unscaledTime;
    for (size_t i = 0; i < pegs_.size(); ++i) {
        // Falls from 1 at the hit to 0 after kLitSeconds; 0.7 s after a hit it is 0.5.
        const float glow = static_cast<float>(std::max(0.0, 1.0 - (now - litAt_[i]) / kLitSeconds));
        const eng::Vec2 at = context.pose.Apply(pegs_[i]);
        if (glow > 0.0f) {
            eng::QuadCommand halo;
            halo.texture = glowArt_;
            halo.position = at;
            halo.size = {pegRadius * 5.0f * unit, pegRadius * 5.0f * unit};
            halo.color = litColor.WithAlpha(alpha * 0.8f * glow);
            halo.blend = eng::BlendMode::Additive;
            context.list->AddQuad(halo, eng::DrawLayer::Ui, context.order);
        }
        eng::QuadCommand peg;
        peg.texture = pegArt_;
        peg.position = at;
        peg.size = {pegRadius * 2.0f * unit, pegRadius * 2.0f * unit};
        // Doubling the glow holds the full lit colour for the first half of the fade, while the
        // halo is already dimming.
        peg.color = eng::Lerp(pegColor, litColor, std::min(1.0f, glow * 2.0f)).WithAlpha(alpha);
        context.list->AddQuad(peg, eng::DrawLayer::Ui, context.order);
    }
    if (!falling_) return;
    eng::QuadCommand ball;
    ball.texture = ballArt_;
    ball.position = context.pose.Apply(ball_);
    ball.size = {ballRadius * 2.0f * unit, ballRadius * 2.0f * unit};
    ball.color = eng::Color::Hex(0xFFF6E0).WithAlpha(alpha);
    context.list->AddQuad(ball, eng::DrawLayer::Ui, context.order);
}

}  // namespace pegfall
