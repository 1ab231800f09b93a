#pragma once
// One frame's drawing as a flat list of commands, in screen pixels.
//
// Screen pixels are the engine's screen coordinates: origin at the
// bottom-left corner of the window, x to the right, y UP (the same directions
// as the world and the UI canvas), so a UI element's world position on the
// overlay canvas can be emitted as it is. The backend flips y once when it
// draws. Angles are degrees, counter-clockwise on screen, as in the world.
//
// World components are converted to pixels by the main camera while the list
// is built; the UI emits pixels directly through a draw contributor (see
// Renderer.h). Commands are drawn in ascending sort key: first the layer
// (world, then UI, then overlay), then the order within the layer (a
// sprite's sortingOrder, a canvas's sort order), then the order of addition,
// so equal orders draw in the order they were emitted (UI hierarchy order).
//
// The list keeps its storage from frame to frame: Clear() keeps capacity, so
// a steady frame allocates nothing. Strings and polyline points live in shared
// pools that the commands index into.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Engine;

// Index of a texture in the ArtLibrary (0 = none: a plain white quad).
using TextureId = uint16_t;
constexpr TextureId kNoTexture = 0;

// An axis-aligned rectangle in screen pixels: (x, y) is its bottom-left corner.
struct RectF {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax(); }
    constexpr bool operator==(const RectF&) const = default;
};

// The part of two rectangles that both cover (width or height 0 when disjoint).
RectF Intersect(const RectF& a, const RectF& b);

// The bands of the sort key, drawn in this order.
enum class DrawLayer : uint8_t { World = 0, Ui = 1, Overlay = 2 };

// Opaque draws over what is behind it with the picture's alpha ignored: for
// pictures that cover the screen, which a software renderer then copies
// instead of blending pixel by pixel.
enum class BlendMode : uint8_t { Alpha, Additive, Opaque };

enum class HorizontalAlign : uint8_t { Left, Center, Right };
enum class VerticalAlign : uint8_t { Top, Middle, Bottom };

enum class FontStyle : uint8_t { Regular, Bold };

// A textured, tinted quad (sprites, UI images, particles).
struct QuadCommand {
    TextureId texture = kNoTexture;
    // The pivot's position on screen; the quad turns about it.
    Vec2 position{};
    // Width and height in pixels (before rotation).
    Vec2 size{};
    // The pivot within the quad: (0, 0) its bottom-left corner, (1, 1) its top-right.
    Vec2 pivot{0.5f, 0.5f};
    float rotation = 0.0f;
    // Multiplies the texture's colour and alpha.
    Color color = Color::White();
    // The part of the texture shown, in texture fractions: (0, 0) its bottom-left.
    RectF uv{0.0f, 0.0f, 1.0f, 1.0f};
    bool flipX = false;
    bool flipY = false;
    // For textures with a slice border (rounded rectangles): the corner size
    // on screen in pixels. 0 stretches the whole texture.
    float cornerPixels = 0.0f;
    BlendMode blend = BlendMode::Alpha;

    bool operator==(const QuadCommand&) const = default;
};

// A run of text laid out in a box.
struct TextCommand {
    // Set by DrawList::AddText: where the string sits in the text pool.
    uint32_t textOffset = 0;
    uint32_t textLength = 0;
    // Pixel height of the font (the size SDL_ttf opens it at).
    float fontSize = 16.0f;
    FontStyle style = FontStyle::Regular;
    Color color = Color::White();
    // The box the text is aligned in; text may overflow it.
    RectF box{};
    HorizontalAlign horizontal = HorizontalAlign::Center;
    VerticalAlign vertical = VerticalAlign::Middle;
    // Wraps lines at the box width when set; otherwise only '\n' breaks lines.
    bool wrap = false;

    bool operator==(const TextCommand&) const = default;
};

// A polyline whose width and colour run linearly from its first point to its last.
struct PolylineCommand {
    // Set by DrawList::AddPolyline: where the points sit in the point pool.
    uint32_t pointOffset = 0;
    uint32_t pointCount = 0;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    // Joins the last point back to the first.
    bool loop = false;

    bool operator==(const PolylineCommand&) const = default;
};

enum class DrawKind : uint8_t { Quad, Text, Polyline };

// One entry of the draw order; `index` points into the list of its kind.
struct DrawItem {
    uint64_t sortKey = 0;
    DrawKind kind = DrawKind::Quad;
    uint32_t index = 0;
    // Index into DrawList::clips(), or -1 for no clipping.
    int32_t clip = -1;

    bool operator==(const DrawItem&) const = default;
};

// The sort key of a command: layer, then order (any int, clamped to ±2^23),
// then the sequence number of its addition.
uint64_t MakeSortKey(DrawLayer layer, int order, uint32_t sequence);

class DrawList {
public:
    void Clear();

    void AddQuad(const QuadCommand& quad, DrawLayer layer, int order);
    // Copies the string into the pool and fills textOffset/textLength.
    void AddText(std::string_view text, const TextCommand& style, DrawLayer layer, int order);
    // Copies the points into the pool and fills pointOffset/pointCount.
    // Fewer than two points draw nothing and are not added.
    void AddPolyline(std::span<const Vec2> points, const PolylineCommand& style, DrawLayer layer, int order);

    // Clipping (UI masks): commands added while a clip is pushed are cut to
    // it; nested clips intersect. Pops must match pushes.
    void PushClip(const RectF& rect);
    void PopClip();

    // Puts the items into drawing order (stable for equal layer and order).
    void Sort();

    const std::vector<DrawItem>& items() const { return items_; }
    const std::vector<QuadCommand>& quads() const { return quads_; }
    const std::vector<TextCommand>& texts() const { return texts_; }
    const std::vector<PolylineCommand>& polylines() const { return polylines_; }
    const std::vector<RectF>& clips() const { return clips_; }
    std::string_view Text(const TextCommand& text) const;
    std::span<const Vec2> Points(const PolylineCommand& line) const;
    bool empty() const { return items_.empty(); }
    // Whether both lists draw the same picture: the same commands, texts,
    // points, clips, screen and clear colour.
    bool SameDrawing(const DrawList& other) const;
    size_t size() const { return items_.size(); }

    // The screen the list is built for, in pixels (set by the renderer).
    Vec2 screenSize{};
    // What the screen is cleared to before the first command (the main
    // camera's background colour).
    Color clearColor = Color::Black();

private:
    void AddItem(DrawKind kind, uint32_t index, DrawLayer layer, int order);

    std::vector<DrawItem> items_;
    std::vector<QuadCommand> quads_;
    std::vector<TextCommand> texts_;
    std::vector<PolylineCommand> polylines_;
    std::vector<RectF> clips_;
    std::vector<int32_t> clipStack_;
    std::string textPool_;
    std::vector<Vec2> pointPool_;
};

// Something outside the render module that adds commands to each drawn frame
// (the UI canvases). Registered with Renderer::AddContributor; called after
// the world components, with the list's screenSize already set.
using DrawContributor = std::function<void(Engine&, DrawList&)>;

}  // namespace eng
