#include "engine/render/ProceduralArt.h"
#include "engine/math/FloatMath.h"

#include <algorithm>
#include <cmath>

namespace eng::procedural {

namespace {

// Coverage of a pixel whose centre is `signedDistance` texels inside an edge.
float Coverage(float signedDistance) { return Clamp01(signedDistance + 0.5f); }

// Fills every pixel from the alpha a function gives at the pixel's centre.
template <typename AlphaAt>
Image WhiteMask(int width, int height, AlphaAt alphaAt) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float alpha = alphaAt(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            image.Set(x, y, Color(1.0f, 1.0f, 1.0f, alpha));
        }
    return image;
}

float DistanceFromCentre(float x, float y, float size) {
    const float c = size * 0.5f;
    return std::sqrt((x - c) * (x - c) + (y - c) * (y - c));
}

}  // namespace

Image Circle(int size) {
    const float radius = static_cast<float>(size) * 0.5f - 0.5f;
    return WhiteMask(size, size, [&](float x, float y) {
        return Coverage(radius - DistanceFromCentre(x, y, static_cast<float>(size)));
    });
}

Image Ring(int size, float thickness) {
    const float outer = static_cast<float>(size) * 0.5f - 0.5f;
    const float inner = outer * (1.0f - Clamp01(thickness));
    return WhiteMask(size, size, [&](float x, float y) {
        const float d = DistanceFromCentre(x, y, static_cast<float>(size));
        return std::min(Coverage(outer - d), Coverage(d - inner));
    });
}

Image RoundedRect(int width, int height, int radius) {
    const float r = static_cast<float>(std::clamp(radius, 0, std::min(width, height) / 2));
    const float halfW = static_cast<float>(width) * 0.5f;
    const float halfH = static_cast<float>(height) * 0.5f;
    Image image = WhiteMask(width, height, [&](float x, float y) {
        // Signed distance to a rounded box centred in the picture.
        const float qx = std::fabs(x - halfW) - (halfW - r);
        const float qy = std::fabs(y - halfH) - (halfH - r);
        const float outside = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f));
        const float inside = std::min(std::max(qx, qy), 0.0f);
        return Coverage(r - (outside + inside));
    });
    image.sliceBorder = static_cast<int>(r) + 1;
    return image;
}

Image Glow(int size, float falloff) {
    const float radius = static_cast<float>(size) * 0.5f;
    return WhiteMask(size, size, [&](float x, float y) {
        const float t = Clamp01(1.0f - DistanceFromCentre(x, y, static_cast<float>(size)) / radius);
        return eng::math::Pow(t, std::max(falloff, 0.01f));
    });
}

Image ShadedBall(int size) {
    Image image(size, size);
    const float s = static_cast<float>(size);
    const float radius = s * 0.5f - 0.5f;
    // The highlight sits up and to the left of the centre.
    const float hx = s * 0.36f;
    const float hy = s * 0.32f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            const float coverage = Coverage(radius - DistanceFromCentre(px, py, s));
            const float toHighlight = std::sqrt((px - hx) * (px - hx) + (py - hy) * (py - hy)) / s;
            const float light = Clamp(1.0f - toHighlight * 0.9f, 0.55f, 1.0f);
            image.Set(x, y, Color(light, light, light, coverage));
        }
    return image;
}

Image Gradient(int width, int height, Color from, Color to, bool vertical) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float t = vertical ? (height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f)
                                     : (width > 1 ? static_cast<float>(x) / static_cast<float>(width - 1) : 0.0f);
            image.Set(x, y, Lerp(from, to, t));
        }
    return image;
}

}  // namespace eng::procedural
