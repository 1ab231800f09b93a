#pragma once
// The textures the game draws with, by name. Every picture is drawn by our
// own code (ProceduralArt.h); nothing is loaded from files.
//
// Textures are registered with a generator and drawn the first time their
// pixels are asked for, so a headless run that never draws pays nothing for
// them. Ids are stable for the life of the library; id 0 is a plain white
// pixel, what a quad without texture shows.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace eng {

// Straight (not premultiplied) RGBA pixels, 8 bits a channel, rows from the
// top of the picture down.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // For pictures drawn as nine slices (rounded rectangles): the width in
    // texels of the border that keeps its size when the quad is stretched.
    int sliceBorder = 0;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    void Set(int x, int y, Color c);
    Color Get(int x, int y) const;
};

// A picture to draw in the world: a texture and its size in world units.
struct Sprite {
    TextureId texture = kNoTexture;
    // Size in world units at scale 1.
    Vec2 size{1.0f, 1.0f};
    // The point of the sprite at its transform's position: (0, 0) its
    // bottom-left corner, (1, 1) its top-right.
    Vec2 pivot{0.5f, 0.5f};
    // For sliced textures: the size of the corners in world units (0 stretches
    // the whole picture).
    float border = 0.0f;
};

// The names of the pictures every library holds.
namespace art {
constexpr std::string_view kWhite = "white";
constexpr std::string_view kCircle = "circle";
constexpr std::string_view kRing = "ring";
constexpr std::string_view kRoundedRect = "roundedRect";
constexpr std::string_view kGlow = "glow";
constexpr std::string_view kSoftDot = "softDot";
constexpr std::string_view kBall = "ball";
constexpr std::string_view kGradientVertical = "gradientVertical";
constexpr std::string_view kGradientHorizontal = "gradientHorizontal";
// Shaded pictures, light greys so a tint colours them (see ProceduralArt.h).
constexpr std::string_view kSphere = "sphere";
constexpr std::string_view kSphereGloss = "sphereGloss";
constexpr std::string_view kTorus = "torus";
constexpr std::string_view kCylinder = "cylinder";
constexpr std::string_view kPanel = "panel";
constexpr std::string_view kStar = "star";
constexpr std::string_view kVignette = "vignette";
constexpr std::string_view kBokeh = "bokeh";
}  // namespace art

class ArtLibrary {
public:
    using Generator = std::function<Image()>;

    // Registers the standard pictures (art::k...).
    ArtLibrary();

    // Registers a picture under a name. A name already in use keeps its id and
    // gets the new picture (its version goes up, so backends upload it again).
    TextureId Add(std::string_view name, Generator generator);
    TextureId Add(std::string_view name, Image image);
    // A picture slow to draw (a full-screen backdrop, say). While the library
    // defers slow pictures, its first use gets a single pixel of `standIn` and
    // the picture is drawn later, by DrawDeferred; otherwise it is drawn on
    // first use like any other.
    TextureId Add(std::string_view name, Generator generator, Color standIn);

    // The id of a named picture; kNoTexture (with an error logged) when the
    // name is unknown, so a typo shows as a white quad rather than a crash.
    TextureId Find(std::string_view name) const;
    bool Has(std::string_view name) const;
    // A sprite of the named picture at the given world size.
    Sprite MakeSprite(std::string_view name, Vec2 worldSize) const;

    // The pixels of a texture, drawn on first use. Unknown ids give the white pixel.
    const Image& image(TextureId id);
    // Off by default: every picture is drawn when first used, so every frame
    // and every saved picture is whole. A window that wants its first frame
    // soon turns it on and calls DrawDeferred between frames.
    void DeferSlowPictures(bool defer) { deferSlow_ = defer; }
    // Draws one slow picture that was used while deferred, replacing its stand-in
    // (its version goes up); false when none waits.
    bool DrawDeferred();
    // Bumped each time a texture's picture is replaced.
    uint32_t version(TextureId id) const;
    // Goes up whenever any picture is added or replaced.
    uint64_t revision() const { return revision_; }
    const std::string& name(TextureId id) const;
    size_t count() const { return entries_.size(); }

private:
    struct Entry {
        std::string name;
        Generator generator;
        Image image;
        bool drawn = false;
        uint32_t version = 1;
        // A slow picture's colour while it waits to be drawn.
        std::optional<Color> standIn;
        // Showing its stand-in, waiting for DrawDeferred.
        bool waiting = false;
    };
    void Draw(Entry& entry);

    uint64_t revision_ = 0;
    bool deferSlow_ = false;
    std::vector<Entry> entries_;
};

}  // namespace eng
