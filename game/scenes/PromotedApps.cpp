/*
 * Turns the promoted apps' JSON into checked rows and paints a picture for each from a few colours
 * and a shape name. ParsePromotedApps keeps the usable rows and reports the others as problems,
 * and gives each kept row an art name. RegisterPromotedArt then ties that name to a painter in the
 * art library, so it has to run before the name can be resolved there. The painting works with
 * signed distances, negative inside a shape, that Coverage turns into soft edges.
 */
#include "game/scenes/PromotedApps.h"
#include "engine/math/FloatMath.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace pegfall {

extern const std::string_view kPromotedAppsJson;

namespace {

using Json = nlohmann::json;

// Accepts exactly "#RRGGBB" in either letter case and writes out only on success. The fixed length
// keeps the value within 24 bits.
bool ParseColor(const Json& value, eng::Color& out) {
    if (!value.is_string()) return false;
    const std::string text = value.get<std::string>();
    if (text.size() != 7 || text[0] != '#') return false;
    unsigned rgb = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return false;
        // Each digit moves the earlier ones up by four bits: "48" gives 4 * 16 + 8 = 72.
        rgb = rgb * 16 + digit;
    }
    out = eng::Color::Hex(rgb);
    return true;
}

// Keep this list in step with MarkCoverage, which draws the grid for any name it does not test
// for.
bool KnownShape(const std::string& shape) {
    return shape == "ring" || shape == "dot" || shape == "stack" || shape == "comet" || shape == "grid";
}

// Why the row cannot be used, or empty when it can.
std::string ReadRow(const Json& row, PromotedApp& app) {
    if (!row.is_object()) return "is not an object";
    // Each contains test must precede its lookup, because reading a missing key from a const JSON
    // object is not allowed. The app is filled in along the way, so after a failure it is only
    // partly set and the caller drops it.
    if (!row.contains("link") || !row["link"].is_string()) return "has no link";
    app.link = row["link"].get<std::string>();
    if (const std::string why = eng::CheckOpenableUrl(app.link); !why.empty()) return "has a link that " + why;
    // The name is optional: a missing one or one of another type leaves the default and the row
    // stays usable.
    if (row.contains("name") && row["name"].is_string()) app.name = row["name"].get<std::string>();
    if (!row.contains("picture") || !row["picture"].is_object()) return "has no picture";
    const Json& picture = row["picture"];
    if (!picture.contains("shape") || !picture["shape"].is_string()) return "has a picture without a shape";
    app.look.shape = picture["shape"].get<std::string>();
    if (!KnownShape(app.look.shape)) return "has an unknown picture shape '" + app.look.shape + "'";
    // The order matters: the short circuit keeps ParseColor from reading a key that is absent.
    if (!picture.contains("top") || !ParseColor(picture["top"], app.look.top) || !picture.contains("bottom") ||
        !ParseColor(picture["bottom"], app.look.bottom) || !picture.contains("mark") ||
        !ParseColor(picture["mark"], app.look.mark))
        return "needs the colours top, bottom and mark as \"#RRGGBB\"";
    return {};
}

// Takes a distance that is positive inside, hence the minus signs at the callers. The edge is a
// ramp one pixel wide: 0 gives 0.5, half a pixel inside gives 1 and half a pixel outside gives 0.
float Coverage(float distanceInside) { return std::clamp(distanceInside + 0.5f, 0.0f, 1.0f); }

// Signed distance from p to the edge of a rounded box of half size h and
// corner radius r centred at c (negative inside).
float BoxDistance(eng::Vec2 p, eng::Vec2 c, eng::Vec2 h, float r) {
    // For h = (10, 10) and r = 2 around the origin, the point (10, 0) gives q = (2, -8) and a
    // distance of 0, and the centre gives -10.
    const float qx = std::fabs(p.x - c.x) - h.x + r;
    const float qy = std::fabs(p.y - c.y) - h.y + r;
    const float outside = eng::math::Hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

float CircleDistance(eng::Vec2 p, eng::Vec2 c, float radius) { return eng::math::Hypot(p.x - c.x, p.y - c.y) - radius; }

// Coverage of the mark at p in a picture of side s.
float MarkCoverage(const std::string& shape, eng::Vec2 p, float s) {
    const eng::Vec2 centre{s * 0.5f, s * 0.5f};
    if (shape == "ring") {
        // A band 0.07 s to either side of a circle of radius 0.26 s, so it covers radii from 0.19
        // s to 0.33 s.
        const float d = std::fabs(CircleDistance(p, centre, s * 0.26f)) - s * 0.07f;
        return Coverage(-d);
    }
    if (shape == "dot") return Coverage(-CircleDistance(p, centre, s * 0.22f));
    if (shape == "stack") {
        float best = 1e9f;
        for (int i = 0; i < 3; ++i) {
            const float width = s * (0.34f - 0.07f * static_cast<float>(i));
            // The minimum of several distances is the union of their shapes. The bars' half widths
            // are 0.34, 0.27 and 0.20 of s, at heights 0.70, 0.50 and 0.30.
            best = std::min(best, BoxDistance(p, {centre.x, s * (0.70f - 0.2f * static_cast<float>(i))},
                                              {width, s * 0.07f}, s * 0.04f));
        }
        return Coverage(-best);
    }
    if (shape == "comet") {
        const eng::Vec2 head{s * 0.62f, s * 0.38f};
        float best = CircleDistance(p, head, s * 0.14f);
        // The tail: a capsule thinning towards the top left.
        const eng::Vec2 tail{s * 0.22f, s * 0.78f};
        const eng::Vec2 axis{tail.x - head.x, tail.y - head.y};
        const float length2 = axis.x * axis.x + axis.y * axis.y;
        // How far along the axis p projects, held between 0 at the head and 1 at the tail's tip.
        // The tail's radius shrinks with it, from 0.10 s through 0.05 s halfway to nothing.
        const float t = std::clamp(((p.x - head.x) * axis.x + (p.y - head.y) * axis.y) / length2, 0.0f, 1.0f);
        const eng::Vec2 nearest{head.x + axis.x * t, head.y + axis.y * t};
        best = std::min(best, CircleDistance(p, nearest, s * 0.10f * (1.0f - t)));
        return Coverage(-best);
    }
    // grid: three by three rounded squares.
    float best = 1e9f;
    // Centres are 0.2 s apart and each square is 0.16 s wide, which leaves gaps of 0.04 s.
    for (int gx = -1; gx <= 1; ++gx)
        for (int gy = -1; gy <= 1; ++gy)
            best = std::min(best, BoxDistance(p, {centre.x + gx * s * 0.2f, centre.y + gy * s * 0.2f},
                                              {s * 0.08f, s * 0.08f}, s * 0.02f));
    return Coverage(-best);
}

eng::Color Mix(eng::Color a, eng::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

PromotedAppsResult ParsePromotedApps(std::string_view json) {
    PromotedAppsResult result;
    // With exceptions turned off, malformed text comes back as a discarded value instead of
    // throwing.
    const Json document = Json::parse(json, nullptr, false);
    if (document.is_discarded()) {
        result.problems.push_back("the promoted apps are not valid JSON");
        return result;
    }
    if (!document.is_object() || !document.contains("apps") || !document["apps"].is_array()) {
        result.problems.push_back("the promoted apps need an \"apps\" list");
        return result;
    }
    const Json& rows = document["apps"];
    for (size_t i = 0; i < rows.size(); ++i) {
        PromotedApp app;
        if (const std::string why = ReadRow(rows[i], app); !why.empty()) {
            result.problems.push_back("promoted app " + std::to_string(i) + " " + why + "; left out");
            continue;
        }
        // Numbered by kept rows, not by i: if row 0 is left out, row 1 becomes "promoted/0".
        // Problems quote the row's own index so that it can be found in the JSON. Numbering
        // restarts with each parse.
        app.picture = "promoted/" + std::to_string(result.apps.size());
        result.apps.push_back(std::move(app));
    }
    return result;
}

const std::vector<PromotedApp>& BuiltInPromotedApps() {
    // Parsed on the first call only, so problems are logged once and the returned reference stays
    // valid for later callers.
    static const std::vector<PromotedApp> apps = [] {
        PromotedAppsResult result = ParsePromotedApps(kPromotedAppsJson);
        for (const std::string& problem : result.problems) eng::Log::Error("assets/promoted.json: {0}", problem);
        return std::move(result.apps);
    }();
    return apps;
}

eng::Image DrawPromotedPicture(const PromotedPicture& look, int size) {
    eng::Image image(size, size);
    const float s = static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        // Rows run from the top of the picture down; the mark's shapes are laid out y up.
        const float t = static_cast<float>(y) / std::max(1.0f, s - 1.0f);
        const eng::Color background = Mix(look.top, look.bottom, t);
        for (int x = 0; x < size; ++x) {
            // Samples at the pixel's centre: in a picture of 192, the top left pixel is at (0.5,
            // 191.5).
            const eng::Vec2 p{static_cast<float>(x) + 0.5f, s - (static_cast<float>(y) + 0.5f)};
            const float body = Coverage(-BoxDistance(p, {s * 0.5f, s * 0.5f}, {s * 0.5f, s * 0.5f}, s * 0.18f));
            eng::Color pixel = Mix(background, look.mark, MarkCoverage(look.shape, p, s));
            // Replaces the blended alpha with the rounded body's, so the mark is cut off at the
            // picture's corners too.
            pixel.a = body;
            image.Set(x, y, pixel);
        }
    }
    return image;
}

void RegisterPromotedArt(eng::ArtLibrary& art, const std::vector<PromotedApp>& apps) {
    for (const PromotedApp& app : apps) {
        // The painter captures its own copy, so it does not depend on the caller's list staying
        // alive.
        const PromotedPicture look = app.look;
        art.Add(app.picture, [look] { return DrawPromotedPicture(look, 192); });
    }
}

}  // namespace pegfall
