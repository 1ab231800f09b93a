/*
 * Computes pictures pixel by pixel and returns each as a new Image, keeping nothing between calls.
 * Flat shapes such as Circle and RoundedRect give WhiteMask an alpha function in texels counted
 * from the top left. Mask and Paint instead hand their callback centred coordinates from ToUv;
 * Star is built on Mask, which softens edges by counting samples, while ShadedSphere and
 * ShadedTorus are built on Paint and work out their own edge alpha. ShadedCylinder and ShadedPanel
 * start from a RoundedRect and rewrite only its greys, so its alpha and slice border carry over.
 */
#include "engine/render/ProceduralArt.h"
#include "engine/math/FloatMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
            // Pixel (0, 0) is sampled at (0.5, 0.5), which keeps shapes symmetric about size / 2.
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
    // The half texel taken off here is the half that Coverage adds back, so alpha reaches zero
    // exactly at size / 2 and the disc is not cut off by the picture's sides. For size 8 the
    // radius is 3.5, and a centre 3.54 away gets alpha 0.46.
    const float radius = static_cast<float>(size) * 0.5f - 0.5f;
    return WhiteMask(size, size, [&](float x, float y) {
        return Coverage(radius - DistanceFromCentre(x, y, static_cast<float>(size)));
    });
}

Image Ring(int size, float thickness) {
    const float outer = static_cast<float>(size) * 0.5f - 0.5f;
    // The stroke grows inwards from the outer edge: size 65 with thickness 0.25 gives outer 32 and
    // inner 24.
    const float inner = outer * (1.0f - Clamp01(thickness));
    return WhiteMask(size, size, [&](float x, float y) {
        const float d = DistanceFromCentre(x, y, static_cast<float>(size));
        // A pixel must lie inside the outer edge and outside the inner one, so the smaller
        // coverage decides.
        return std::min(Coverage(outer - d), Coverage(d - inner));
    });
}

Image RoundedRect(int width, int height, int radius) {
    // A radius beyond half the shorter side would make opposite corners overlap, so it is capped
    // there: 40 on a 100 × 60 picture becomes 30.
    const float r = static_cast<float>(std::clamp(radius, 0, std::min(width, height) / 2));
    const float halfW = static_cast<float>(width) * 0.5f;
    const float halfH = static_cast<float>(height) * 0.5f;
    Image image = WhiteMask(width, height, [&](float x, float y) {
        // Signed distance to a rounded box centred in the picture.
        const float qx = std::fabs(x - halfW) - (halfW - r);
        const float qy = std::fabs(y - halfH) - (halfH - r);
        const float outside = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f));
        const float inside = std::min(std::max(qx, qy), 0.0f);
        // On a straight side the outermost pixel centre is half a texel inside, so r - (r - 0.5) =
        // 0.5 and Coverage gives a full 1. Only the corners are softened.
        return Coverage(r - (outside + inside));
    });
    // The extra texel keeps the whole corner curve within the border that slicing leaves
    // unstretched; radius 12 gives 13.
    image.sliceBorder = static_cast<int>(r) + 1;
    return image;
}

Image Glow(int size, float falloff) {
    const float radius = static_cast<float>(size) * 0.5f;
    return WhiteMask(size, size, [&](float x, float y) {
        const float t = Clamp01(1.0f - DistanceFromCentre(x, y, static_cast<float>(size)) / radius);
        // The floor keeps the exponent above zero: zero to the power zero is 1, which would fill
        // the picture's corners. Halfway out, t is 0.5, so falloff 2 gives alpha 0.25.
        return eng::math::Pow(t, std::max(falloff, 0.01f));
    });
}

Image ShadedBall(int size) {
    Image image(size, size);
    const float s = static_cast<float>(size);
    const float radius = s * 0.5f - 0.5f;
    // The highlight sits up and to the left of the centre.
    const float hx = s * 0.36f;
    // Rows count from the top, so a factor below 0.5 places the highlight above the centre.
    const float hy = s * 0.32f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            const float coverage = Coverage(radius - DistanceFromCentre(px, py, s));
            const float toHighlight = std::sqrt((px - hx) * (px - hx) + (py - hy) * (py - hy)) / s;
            // Distance is in picture widths, so the light falls from 1 at the highlight to its
            // floor of 0.55 half a width away and stays there.
            const float light = Clamp(1.0f - toHighlight * 0.9f, 0.55f, 1.0f);
            image.Set(x, y, Color(light, light, light, coverage));
        }
    return image;
}

Image Gradient(int width, int height, Color from, Color to, bool vertical) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Dividing by the size less one makes t exactly 0 on the first row or column and 1 on
            // the last: five rows give 0, 0.25, 0.5, 0.75, 1. A single row or column would divide
            // by zero, so it takes t = 0.
            const float t = vertical ? (height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f)
                                     : (width > 1 ? static_cast<float>(x) / static_cast<float>(width - 1) : 0.0f);
            image.Set(x, y, Lerp(from, to, t));
        }
    return image;
}

}  // namespace eng::procedural

namespace eng::procedural {

namespace {

// Picture coordinates of a point given in texels (rows from the top).
Vec2 ToUv(float x, float y, int width, int height) {
    // The y axis is flipped because rows run downwards while v runs upwards. In a 4 × 4 picture
    // the first pixel's centre (0.5, 0.5) becomes (-0.75, 0.75).
    return {x / static_cast<float>(width) * 2.0f - 1.0f, 1.0f - y / static_cast<float>(height) * 2.0f};
}

// Eases from 0 at edge0 to 1 at edge1 with no slope at either end. The edges must differ, since
// their difference is the divisor; callers that need a fade-out subtract the result from 1.
float Smooth(float edge0, float edge1, float x) {
    const float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// A small fixed generator for pictures that scatter things (never the
// engine's random sources: a picture must not shift any game draw).
struct PictureRandom {
    // Must not be zero: shifts and exclusive-ors of zero give zero again, so the sequence would
    // never leave it.
    uint32_t state = 1;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The top 24 bits fit a float exactly, so the result is at least 0 and strictly below 1.
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
};

}  // namespace

Image Mask(int width, int height, const std::function<bool(float u, float v)>& inside, int samples) {
    Image image(width, height);
    const int n = std::max(samples, 1);
    // Samples sit at the centres of an n × n grid within the pixel; n = 4 puts them at 0.125,
    // 0.375, 0.625 and 0.875.
    const float step = 1.0f / static_cast<float>(n);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    const Vec2 p = ToUv(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) * step,
                                        static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) * step, width, height);
                    if (inside(p.x, p.y)) ++hits;
                }
            // Alpha moves in steps of 1 / n², so 8 hits out of 16 give 0.5.
            image.Set(x, y, Color(1.0f, 1.0f, 1.0f, static_cast<float>(hits) / static_cast<float>(n * n)));
        }
    return image;
}

// The callback runs once per pixel and its colour is stored as it comes, so a callback that needs
// a soft edge must fade its own alpha.
Image Paint(int width, int height, const std::function<Color(float u, float v)>& colorAt) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Vec2 p = ToUv(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, width, height);
            image.Set(x, y, colorAt(p.x, p.y));
        }
    return image;
}

Image ShadedSphere(int size, float body, float rim) {
    // One texel of the picture in u units, for the anti-aliased edge.
    const float texel = 2.0f / static_cast<float>(size);
    return Paint(size, size, [=](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        // Alpha is 0.5 at r = 1 and the fade is one texel wide: at size 64 it runs from about r =
        // 0.984 to 1.016.
        const float coverage = Clamp01((1.0f - r) / texel + 0.5f);
        if (coverage <= 0.0f) return Color::Clear();
        // Light from the top left: brighter towards it, darker away.
        const float towardsLight = Clamp(-u * 0.45f + v * 0.55f, -1.0f, 1.0f);
        // The side facing away from the light stays at `body`; only the lit side climbs from there
        // towards 1.
        float light = body + (1.0f - body) * Clamp01(towardsLight * 1.4f);
        // The rim darkens only in the outer band, so most of the disc stays light.
        light = light - (light - rim) * Smooth(0.72f, 1.0f, r) * (0.7f - 0.3f * towardsLight);
        // A small glint.
        const float gu = u + 0.36f;
        const float gv = v - 0.4f;
        const float glint = 1.0f - Smooth(0.0f, 0.26f, std::sqrt(gu * gu + gv * gv));
        // Blending towards 1 cannot overshoot: light 0.9 with glint 0.5 gives 0.95. It comes after
        // the rim so the glint is not darkened by it.
        light = light + (1.0f - light) * glint;
        return Color(light, light, light, coverage);
    });
}

Image ShadedTorus(int size, float thickness) {
    const float texel = 2.0f / static_cast<float>(size);
    // The lower limit keeps `half` above zero, as `across` divides by it.
    const float half = Clamp(thickness, 0.05f, 1.0f) * 0.5f;
    // Puts the tube's outer edge at r = 1: thickness 0.4 gives half 0.2 and centre 0.8, a tube
    // from 0.6 to 1.
    const float centre = 1.0f - half;
    return Paint(size, size, [=](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        // Across the tube: -1 at its inner edge, 1 at its outer edge.
        const float across = (r - centre) / half;
        const float coverage = Clamp01((half - std::fabs(r - centre)) / texel + 0.5f);
        if (coverage <= 0.0f) return Color::Clear();
        // The tube's surface normal, leaning out from the ring's centre.
        const float nz = std::sqrt(std::max(0.0f, 1.0f - across * across));
        // The exact centre has no outward direction, and at full thickness the tube reaches it, so
        // the division by zero is avoided here.
        const float ox = r > 0.0f ? u / r : 0.0f;
        const float oy = r > 0.0f ? v / r : 0.0f;
        const Vec3 normal{ox * across, oy * across, nz};
        const Vec3 toLight{-0.45f, 0.6f, 0.66f};
        const float diffuse = Clamp01(normal.x * toLight.x + normal.y * toLight.y + normal.z * toLight.z);
        float light = 0.58f + 0.42f * diffuse;
        // The high power keeps the highlight tight: a diffuse of 0.9 contributes only about 0.08
        // of the remaining way to white.
        light = light + (1.0f - light) * eng::math::Pow(diffuse, 24.0f);
        return Color(light, light, light, coverage);
    });
}

Image ShadedCylinder(int width, int height, int radius) {
    Image image = RoundedRect(width, height, radius);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 2.0f - 1.0f;
            // Brightest a little left of the middle, falling off to both sides.
            const float d = u + 0.25f;
            // The fall-off is uneven because the peak is off centre: about 0.72 at the left edge
            // and 0.22 at the right.
            float light = 1.0f - 0.5f * d * d;
            const float shine = 1.0f - Smooth(0.0f, 0.18f, std::fabs(u + 0.35f));
            light = Clamp01(light + 0.25f * shine);
            const Color c = image.Get(x, y);
            // Only the grey is replaced; the alpha from RoundedRect still carries the rounded
            // outline.
            image.Set(x, y, Color(light, light, light, c.a));
        }
    return image;
}

Image ShadedPanel(int width, int height, int radius) {
    Image image = RoundedRect(width, height, radius);
    // A quarter of the corner radius but at least two texels: radius 24 gives 6, radius 4 gives 2.
    const float rim = static_cast<float>(std::max(radius / 4, 2));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float fromTop = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            // Light at the top, deeper towards the bottom.
            float light = 1.0f - 0.32f * fromTop;
            // A bright lip along the top edge.
            light = Clamp01(light + 0.2f * (1.0f - Smooth(0.0f, 0.16f, fromTop)));
            // A darker inner line just inside the outline.
            const float edge = std::min({static_cast<float>(x), static_cast<float>(width - 1 - x), static_cast<float>(y),
                                         static_cast<float>(height - 1 - y)});
            // `edge` counts whole pixels from the nearest straight side, so a rim of 2 darkens
            // pixels 0 and 1. It applies after the lip, which leaves the top row near 0.82 rather
            // than 1.
            if (edge < rim) light *= 0.82f;
            const Color c = image.Get(x, y);
            image.Set(x, y, Color(light, light, light, c.a));
        }
    return image;
}

Image SphereGloss(int size) {
    return Paint(size, size, [](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        // This cut needs no softening: the spot ends well inside the disc and the rim band has
        // faded to zero by r = 0.99.
        if (r >= 1.0f) return Color::Clear();
        // Dividing by different widths makes the spot an ellipse, wider than it is high.
        const float su = (u + 0.3f) / 0.42f;
        const float sv = (v - 0.34f) / 0.3f;
        const float spot = 1.0f - Smooth(0.2f, 1.0f, std::sqrt(su * su + sv * sv));
        // A thin bounce light hugging the lower right edge.
        const float rimBand = Smooth(0.72f, 0.9f, r) * (1.0f - Smooth(0.9f, 0.99f, r));
        // Grows towards the lower right and clamps to zero on the upper left, which confines the
        // rim light to one side.
        const float side = Clamp01((u - v) * 0.7f);
        const float a = Clamp01(spot * 0.9f + rimBand * side * 0.35f);
        return Color(1.0f, 1.0f, 1.0f, a);
    });
}

Image Star(int size, int points, float innerRatio) {
    const int n = std::max(points, 3);
    const float inner = Clamp(innerRatio, 0.05f, 1.0f);
    return Mask(size, size, [=](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        if (r > 1.0f) return false;
        // Angle from straight up, folded into one point's half sector.
        const float sector = 2.0f * kPi / static_cast<float>(n);
        // With u passed first, the angle is zero straight up instead of along the x axis.
        float a = eng::math::Atan2(u, v);
        // A star is mirror symmetric, so the sign can go and a single edge test serves every
        // point. With five points the sector is 72 degrees: 100 folds to 28, and 50 folds to 22.
        a = std::fmod(std::fabs(a), sector);
        if (a > sector * 0.5f) a = sector - a;
        // The star's edge runs straight from the tip (angle 0, radius 1) to
        // the inner corner (half a sector, radius inner).
        const Vec2 tip{0.0f, 1.0f};
        const Vec2 corner{inner * eng::math::Sin(sector * 0.5f), inner * eng::math::Cos(sector * 0.5f)};
        const Vec2 p{r * eng::math::Sin(a), r * eng::math::Cos(a)};
        // The sign tells which side of the edge the point is on. The picture's centre gives
        // -corner.x, which is negative, so zero or less means inside.
        const float cross = (corner.x - tip.x) * (p.y - tip.y) - (corner.y - tip.y) * (p.x - tip.x);
        return cross <= 0.0f;
    });
}

Image Vignette(int size, float strength) {
    return Paint(size, size, [=](float u, float v) {
        // Scaled so the corners are at 1; the middle of a side is then at about 0.71.
        const float r = std::sqrt(u * u + v * v) / std::sqrt(2.0f);
        return Color(0.0f, 0.0f, 0.0f, Clamp01(strength * Smooth(0.35f, 1.0f, r)));
    });
}

Image Bokeh(int width, int height, int dots, uint32_t seed) {
    Image image(width, height);
    // A zero seed would leave the generator stuck at zero, so it is replaced by 1.
    PictureRandom random{seed == 0 ? 1u : seed};
    std::vector<float> alpha(static_cast<size_t>(width) * static_cast<size_t>(height), 0.0f);
    for (int i = 0; i < dots; ++i) {
        // Each dot takes five draws in a fixed order; adding, removing or reordering one changes
        // the whole picture for a given seed.
        const float cx = random.Next() * static_cast<float>(width);
        const float cy = random.Next() * static_cast<float>(height);
        // The product of two draws favours small values, so large dots are rare. At width 512 the
        // radius runs from 2 to just under 33.
        const float radius = 2.0f + random.Next() * random.Next() * static_cast<float>(width) * 0.06f;
        const float strength = 0.15f + 0.45f * random.Next();
        // The loops visit only the dot's bounding box, clipped to the picture so that indexing
        // stays in range for dots crossing an edge.
        const int x0 = std::max(0, static_cast<int>(cx - radius));
        const int x1 = std::min(width - 1, static_cast<int>(cx + radius));
        const int y0 = std::max(0, static_cast<int>(cy - radius));
        const int y1 = std::min(height - 1, static_cast<int>(cy + radius));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - cx;
                const float dy = static_cast<float>(y) + 0.5f - cy;
                const float t = Clamp01(1.0f - std::sqrt(dx * dx + dy * dy) / radius);
                float& a = alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
                // Overlapping dots keep the stronger alpha instead of adding up. Smooth reaches 1
                // at t = 0.6, so the inner 40% of the radius is flat.
                a = std::max(a, strength * Smooth(0.0f, 0.6f, t));
            }
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Set(x, y, Color(1.0f, 1.0f, 1.0f, alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]));
    return image;
}

}  // namespace eng::procedural
