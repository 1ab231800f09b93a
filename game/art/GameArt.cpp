#include "game/art/GameArt.h"
#include "engine/math/FloatMath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/ProceduralArt.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenBackdrop.h"

namespace pegfall::art {

namespace {

namespace pa = eng::procedural;

float Smooth(float edge0, float edge1, float x) {
    const float t = eng::Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// A clock face: a rim, two hands and a centre dot.
eng::Image ClockIcon(int size) {
    return pa::Mask(size, size, [](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        if (r <= 0.98f && r >= 0.78f) return true;
        // The minute hand up, the hour hand to the right.
        if (std::fabs(u) <= 0.09f && v >= 0.0f && v <= 0.6f) return true;
        if (std::fabs(v) <= 0.09f && u >= 0.0f && u <= 0.42f) return true;
        return r <= 0.14f;
    });
}

// A peg-board sign: a disc with a ring around it.
eng::Image PegIcon(int size) {
    return pa::Mask(size, size, [](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        return r <= 0.5f || (r >= 0.74f && r <= 0.98f);
    });
}

// The shine of the hoop's tube: a light arc along its upper left.
eng::Image HoopGloss(int size, float thickness) {
    const float half = thickness * 0.5f;
    const float centre = 1.0f - half;
    return pa::Paint(size, size, [=](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        const float across = (r - centre) / half;
        if (std::fabs(across) >= 1.0f) return eng::Color::Clear();
        // Towards the upper left of the ring, on the outer half of the tube.
        const float side = eng::Clamp01((-u * 0.6f + v * 0.8f) / std::max(r, 1e-3f));
        const float band = 1.0f - Smooth(0.0f, 0.55f, std::fabs(across + 0.15f));
        return eng::Color(1.0f, 1.0f, 1.0f, eng::Clamp01(band * side * side * 0.9f));
    });
}

// The backdrop, in one picture so a frame fills the screen once: a tall
// gradient with a soft glow in the upper middle, faint diagonal lines, soft
// lights scattered over it and darker corners.
eng::Image Backdrop(int width, int height) {
    const eng::Image lights = pa::Bokeh(width, height, 70, 0x5EEDu);
    const eng::Image corners = pa::Vignette(width, 0.75f);
    eng::Image sky = pa::Paint(width, height, [](float u, float v) {
        const float t = 0.5f + 0.5f * v;
        eng::Color c = eng::Lerp(kNightBottom, kNightTop, Smooth(0.0f, 1.0f, t));
        const float du = u * 0.8f;
        const float dv = v - 0.35f;
        const float glow = eng::math::Exp(-(du * du + dv * dv) * 2.2f);
        c = eng::Lerp(c, eng::Color::Hex(0x2A5298), glow * 0.45f);
        // A faint grid of diagonal lines gives the field a surface.
        const float lines = std::fabs(std::fmod((u + v * 0.5625f) * 18.0f + 100.0f, 1.0f) - 0.5f);
        c = eng::Lerp(c, eng::Color::Hex(0x3A63B0), (1.0f - Smooth(0.0f, 0.06f, lines)) * 0.06f);
        c.a = 1.0f;
        return c;
    });
    const eng::Color light = eng::Color::Hex(0x7FB2FF);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            eng::Color c = sky.Get(x, y);
            // The lights add, as they would on screen.
            const float glow = lights.Get(x, y).a * 0.22f;
            c = {std::min(1.0f, c.r + light.r * glow), std::min(1.0f, c.g + light.g * glow),
                 std::min(1.0f, c.b + light.b * glow), 1.0f};
            // The vignette is square: sample it at the same share of the picture.
            const float dark = corners.Get(x * corners.width / width, y * corners.height / height).a;
            sky.Set(x, y, eng::Lerp(c, eng::Color(0.0f, 0.0f, 0.0f, 1.0f), dark));
        }
    return sky;
}

// A wall: a glowing edge, bright at its inner side and fading outwards.
eng::Image WallGlow(int width, int height) {
    return pa::Paint(width, height, [](float u, float) {
        const float x = 0.5f + 0.5f * u;
        const float core = 1.0f - Smooth(0.0f, 0.25f, std::fabs(x - 0.5f));
        const float halo = 1.0f - Smooth(0.0f, 0.5f, std::fabs(x - 0.5f));
        const float a = eng::Clamp01(core * 0.9f + halo * 0.35f);
        return eng::Color(1.0f, 1.0f, 1.0f, a);
    });
}

// A raised button: its own colour over most of the face (the colour stays
// true where a player looks), a darker lip along the bottom and a thin light
// line along the top.
eng::Image ButtonFace(int width, int height, int radius) {
    eng::Image image = pa::RoundedRect(width, height, radius);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float fromBottom = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            float light = 1.0f;
            if (fromBottom < 0.1f) light = 0.72f;
            else if (fromBottom < 0.14f) light = 0.72f + 0.28f * (fromBottom - 0.1f) / 0.04f;
            const eng::Color c = image.Get(x, y);
            image.Set(x, y, eng::Color(light, light, light, c.a));
        }
    return image;
}

}  // namespace

void RegisterGameArt(eng::ArtLibrary& library) {
    if (library.Has(kPeg)) return;
    library.Add(kPeg, [] { return pa::ShadedSphere(96, 0.9f, 0.5f); });
    library.Add(kBall, [] { return pa::ShadedSphere(96, 0.82f, 0.5f); });
    library.Add(kHoop, [] { return pa::ShadedTorus(192, 0.26f); });
    library.Add(kHoopGloss, [] { return HoopGloss(192, 0.26f); });
    library.Add(kBucket, [] { return pa::ShadedPanel(96, 96, 30); });
    library.Add(kBarrel, [] { return pa::ShadedCylinder(64, 96, 26); });
    library.Add(kCannonBase, [] { return pa::ShadedSphere(128, 0.7f, 0.35f); });
    library.Add(kWall, [] { return WallGlow(32, 8); });
    // The largest picture by far: where the library defers slow pictures, the
    // first frame shows the sky's middle colour until it is drawn.
    library.Add(kBackdrop, [] { return Backdrop(270, 480); }, eng::Lerp(kNightBottom, kNightTop, 0.5f));
    library.Add(kIconClock, [] { return ClockIcon(96); });
    library.Add(kIconScore, [] { return pa::Star(96, 5, 0.48f); });
    library.Add(kIconBall, [] { return pa::ShadedSphere(96, 0.92f, 0.7f); });
    library.Add(kIconPeg, [] { return PegIcon(96); });
    library.Add(kBanner, [] { return pa::ShadedPanel(128, 128, 40); });
    library.Add(kButton, [] { return ButtonFace(96, 96, 30); });
}

void RegisterGameArt(eng::Engine& engine) { RegisterGameArt(engine.Service<eng::Renderer>().art()); }

void AddBackdrop(eng::Scene& scene, eng::GameObject& cameraObject) {
    RegisterGameArt(scene.engine());
    // One opaque picture, one copy over the screen a frame: software
    // renderers pay for every full-screen layer, and most for a blended one.
    auto* backdrop = cameraObject.AddComponent<eng::ScreenBackdrop>();
    backdrop->AddLayer(kBackdrop, eng::Color::White(), eng::BlendMode::Opaque);
}

}  // namespace pegfall::art
