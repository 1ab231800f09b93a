/*
 * Draws a sorted DrawList through an SDL renderer. Draw walks the items in order and gathers
 * neighbouring quads of the same texture, blend and clip into one vertex and index buffer, which
 * FlushBatch sends off when any of these changes. Text, polylines and plain opaque pictures first
 * flush what is waiting, so the list's order holds on screen. Pictures become textures on first
 * use and are remade when their art version changes. Positions in the list have y running up, so
 * Flip is applied on the way to SDL.
 */
#include "engine/render/SdlRenderBackend.h"
#include "engine/math/FloatMath.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/ArtLibrary.h"

namespace eng {

namespace {

// Values outside 0 to 1 are clamped before the conversion, so 1.2 becomes 255 and does not wrap
// round; 0.5 gives 127.5, which rounds to 128.
SDL_Color ToSdl(Color c) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

SDL_BlendMode ToSdl(BlendMode mode) {
    if (mode == BlendMode::Additive) return SDL_BLENDMODE_ADD;
    return mode == BlendMode::Opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

// A failed query counts as not software.
bool IsSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

}  // namespace

// With ownsRenderer false the caller destroys the renderer, and must do so after this object,
// whose destructor still frees textures made with it.
SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, bool ownsRenderer, FontFiles fonts)
    : renderer_(renderer), ownsRenderer_(ownsRenderer), software_(renderer && IsSoftware(renderer)), text_(std::make_unique<SdlTextCache>(renderer, std::move(fonts))) {
    SDL_assert(renderer_ && "SdlRenderBackend needs a renderer: create one with SDL_CreateRenderer or use ForWindow");
}

SdlRenderBackend::~SdlRenderBackend() {
    // Textures must go first: SDL_DestroyRenderer frees the textures of its renderer, so
    // destroying them afterwards would touch freed memory.
    for (TextureSlot& slot : textures_)
        if (slot.texture) SDL_DestroyTexture(slot.texture);
    textures_.clear();
    // Text textures belong to the renderer too: they go before it.
    text_.reset();
    if (ownsRenderer_ && renderer_) SDL_DestroyRenderer(renderer_);
}

// Tries a hardware renderer and falls back to software, where the vsync flag is not asked for. On
// failure it returns nullptr, which Renderer::SetBackend turns into the null backend. The backend
// made here owns its renderer but not the window.
std::unique_ptr<SdlRenderBackend> SdlRenderBackend::ForWindow(SDL_Window* window, bool vsync, FontFiles fonts) {
    if (!window) {
        Log::Error("No window to draw into");
        return nullptr;
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) {
        Log::Warning("No hardware renderer ({0}); drawing in software", std::string(SDL_GetError()));
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        Log::Error("The window cannot be drawn into: {0}", std::string(SDL_GetError()));
        return nullptr;
    }
    auto backend = std::make_unique<SdlRenderBackend>(renderer, true, std::move(fonts));
    backend->window_ = true;
    return backend;
}

// A missing renderer or a failed query gives a size of zero, which SavePng takes as having no
// picture.
Vec2 SdlRenderBackend::OutputSize() const {
    int w = 0;
    int h = 0;
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return {};
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Returns the cached texture while its version matches the art, and otherwise uploads the picture
// again. The reference holds only until the next call, since growing the vector can move the
// slots. A slot whose texture could not be made stays null and is tried again at its next use.
const SdlRenderBackend::TextureSlot& SdlRenderBackend::Texture(TextureId id, ArtLibrary& art) {
    if (id >= textures_.size()) textures_.resize(static_cast<size_t>(id) + 1);
    TextureSlot& slot = textures_[id];
    if (slot.texture && slot.version == art.version(id)) return slot;
    if (slot.texture) SDL_DestroyTexture(slot.texture);
    const Image& image = art.image(id);
    slot = {};
    slot.version = art.version(id);
    slot.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!slot.texture) {
        Log::Error("Picture '{0}' could not be made a texture: {1}", art.name(id), std::string(SDL_GetError()));
        return slot;
    }
    // The last argument is the length of a row in bytes, four to a pixel: 256 for a picture 64
    // wide.
    SDL_UpdateTexture(slot.texture, nullptr, image.rgba.data(), image.width * 4);
    SDL_SetTextureBlendMode(slot.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(slot.texture, SDL_ScaleModeLinear);
    slot.width = image.width;
    slot.height = image.height;
    slot.sliceBorder = image.sliceBorder;
    return slot;
}

// Quads still waiting in the batch belong to the old clip, so FlushBatch has to run before this.
// An index below zero or past the list's clips means no clipping.
void SdlRenderBackend::SetClip(const DrawList& list, int32_t clip) {
    if (clip == currentClip_) return;
    currentClip_ = clip;
    if (clip < 0 || static_cast<size_t>(clip) >= list.clips().size()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const RectF& r = list.clips()[static_cast<size_t>(clip)];
    // Edges are rounded outwards so that partly covered pixels stay visible: 10.4 to 20.2 becomes
    // 10 to 21. The upper edge comes from yMax because y is flipped.
    const int x0 = static_cast<int>(std::floor(r.x));
    const int x1 = static_cast<int>(std::ceil(r.xMax()));
    const int top = static_cast<int>(std::floor(Flip(r.yMax())));
    const int bottom = static_cast<int>(std::ceil(Flip(r.y)));
    // SDL treats an empty rectangle as "no clip"; clip to nothing with a
    // rectangle off the target instead.
    SDL_Rect rect = (x1 > x0 && bottom > top) ? SDL_Rect{x0, top, x1 - x0, bottom - top} : SDL_Rect{-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer_, &rect);
}

void SdlRenderBackend::FlushBatch() {
    if (!indices_.empty()) {
        // Geometry without a texture takes its blend mode from the renderer's draw state, and
        // textured geometry from the texture.
        if (batch_.texture) SDL_SetTextureBlendMode(batch_.texture, ToSdl(batch_.blend));
        else SDL_SetRenderDrawBlendMode(renderer_, ToSdl(batch_.blend));
        SDL_RenderGeometry(renderer_, batch_.texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
    }
    vertices_.clear();
    indices_.clear();
}

// Appends the quad to the batch as a grid of vertices, turned about its pivot. A plain quad has 4
// vertices and 6 indices, a sliced one 16 and 54.
void SdlRenderBackend::AddQuad(const QuadCommand& quad, const TextureSlot& slot) {
    const float w = quad.size.x;
    const float h = quad.size.y;
    // Edges in the quad's own frame (pivot at the origin, before turning) and
    // their texture coordinates; SDL's v runs down the picture.
    const float x0 = -quad.pivot.x * w, x1 = (1.0f - quad.pivot.x) * w;
    const float y0 = -quad.pivot.y * h, y1 = (1.0f - quad.pivot.y) * h;
    float u0 = quad.uv.x, u1 = quad.uv.xMax();
    // v0 goes with the lower edge y0, so a uv.y of 0 becomes 1, the bottom row of the picture in
    // SDL's terms.
    float v0 = 1.0f - quad.uv.y, v1 = 1.0f - quad.uv.yMax();
    if (quad.flipX) std::swap(u0, u1);
    if (quad.flipY) std::swap(v0, v1);

    // Nine slices (four edges each way) when the picture has a border.
    const bool sliced = quad.cornerPixels > 0.0f && slot.sliceBorder > 0;
    const int lines = sliced ? 4 : 2;
    float xs[4] = {x0, x1, x1, x1}, ys[4] = {y0, y1, y1, y1};
    float us[4] = {u0, u1, u1, u1}, vs[4] = {v0, v1, v1, v1};
    if (sliced) {
        // Corners take at most half the quad, so opposite ones never overlap: 20-pixel corners on
        // a quad 30 wide shrink to 15.
        const float cx = std::min(quad.cornerPixels, std::fabs(w) * 0.5f);
        const float cy = std::min(quad.cornerPixels, std::fabs(h) * 0.5f);
        // The border keeps the sign of the uv span, so flipped quads work too. A border of 16 in a
        // picture 64 wide gives u of 0, 0.25, 0.75, 1, or 1, 0.75, 0.25, 0 when flipped.
        const float bu = static_cast<float>(slot.sliceBorder) / static_cast<float>(slot.width) * (u1 - u0);
        const float bv = static_cast<float>(slot.sliceBorder) / static_cast<float>(slot.height) * (v1 - v0);
        xs[1] = x0 + cx; xs[2] = x1 - cx; xs[3] = x1;
        ys[1] = y0 + cy; ys[2] = y1 - cy; ys[3] = y1;
        us[1] = u0 + bu; us[2] = u1 - bu; us[3] = u1;
        vs[1] = v0 + bv; vs[2] = v1 - bv; vs[3] = v1;
    }
    const float radians = quad.rotation * kDegToRad;
    const float c = eng::math::Cos(radians);
    const float s = eng::math::Sin(radians);
    const SDL_Color color = ToSdl(quad.color);
    // Indices count from the start of the shared buffer, so they are offset by the vertices of the
    // quads already waiting.
    const int base = static_cast<int>(vertices_.size());
    for (int row = 0; row < lines; ++row)
        for (int col = 0; col < lines; ++col) {
            const float x = quad.position.x + xs[col] * c - ys[row] * s;
            const float y = quad.position.y + xs[col] * s + ys[row] * c;
            vertices_.push_back({SDL_FPoint{x, Flip(y)}, color, SDL_FPoint{us[col], vs[row]}});
        }
    for (int row = 0; row + 1 < lines; ++row)
        for (int col = 0; col + 1 < lines; ++col) {
            const int a = base + row * lines + col;
            const int b = a + 1;
            const int d = a + lines;
            const int e = d + 1;
            indices_.insert(indices_.end(), {a, b, e, a, e, d});
        }
}

// Returns false, having drawn nothing, unless the quad is an unturned, unflipped, unsliced whole
// picture with opaque blending; Draw then uses AddQuad. The negated size tests also turn away NaN.
bool SdlRenderBackend::CopyOpaque(const QuadCommand& quad, SDL_Texture* texture) {
    const bool whole = quad.uv.x == 0.0f && quad.uv.y == 0.0f && quad.uv.width == 1.0f && quad.uv.height == 1.0f;
    if (quad.blend != BlendMode::Opaque || !texture || quad.rotation != 0.0f || quad.cornerPixels > 0.0f || !whole ||
        quad.flipX || quad.flipY || !(quad.size.x > 0.0f) || !(quad.size.y > 0.0f))
        return false;
    // A plain copy of the picture: software renderers copy rows instead of
    // rasterising two blended triangles pixel by pixel.
    FlushBatch();
    const float left = quad.position.x - quad.pivot.x * quad.size.x;
    // The target starts at the upper edge: with position 100, pivot 0.5 and height 40 that is 120,
    // which is then flipped.
    const float top = quad.position.y + (1.0f - quad.pivot.y) * quad.size.y;
    const SDL_FRect target{left, Flip(top), quad.size.x, quad.size.y};
    const SDL_Color color = ToSdl(quad.color);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_RenderCopyF(renderer_, texture, nullptr, &target);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    return true;
}

void SdlRenderBackend::DrawText(const DrawList& list, const TextCommand& text) {
    const SdlTextCache::Block block = text_->Get(list.Text(text), text);
    if (!block.texture) return;
    const float w = static_cast<float>(block.width);
    const float h = static_cast<float>(block.height);
    const RectF& box = text.box;
    float x = box.x;
    if (text.horizontal == HorizontalAlign::Center) x = box.x + (box.width - w) * 0.5f;
    else if (text.horizontal == HorizontalAlign::Right) x = box.xMax() - w;
    // Alignment works on the lower edge, as y runs up. For a box at 100 that is 50 high and a
    // block 20 high, Middle gives 115 and Top 130.
    float bottom = box.y;
    if (text.vertical == VerticalAlign::Middle) bottom = box.y + (box.height - h) * 0.5f;
    else if (text.vertical == VerticalAlign::Top) bottom = box.yMax() - h;
    // Whole pixels keep glyphs crisp.
    const SDL_FRect dst{std::round(x), std::round(Flip(bottom + h)), w, h};
    const SDL_Color color = ToSdl(text.color);
    SDL_SetTextureColorMod(block.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(block.texture, color.a);
    SDL_RenderCopyF(renderer_, block.texture, nullptr, &dst);
}

// Builds a strip along the points, with width and colour running from start to end by distance
// travelled, not by point count. Its indices start at 0, so the vertex buffer must be empty on
// entry; Draw flushes before calling.
void SdlRenderBackend::DrawPolyline(const DrawList& list, const PolylineCommand& line) {
    const std::span<const Vec2> all = list.Points(line);
    // Repeated points have no direction; drop them.
    std::vector<Vec2> points;
    points.reserve(all.size() + 1);
    for (const Vec2& p : all)
        if (points.empty() || (p - points.back()).LengthSquared() > 1e-6f) points.push_back(p);
    if (line.loop && points.size() > 2) points.push_back(points.front());
    if (points.size() < 2) return;
    const size_t n = points.size();
    // The first point was appended again above, so a loop of three distinct points has n = 4. Two
    // points cannot enclose anything and are drawn as an open line.
    const bool closed = line.loop && n > 3;

    std::vector<float> along(n, 0.0f);
    for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + Distance(points[i - 1], points[i]);
    const float total = std::max(along.back(), 1e-6f);

    auto normalOf = [&](size_t i) {
        const Vec2 d = (points[i + 1] - points[i]).Normalized();
        return Vec2{-d.y, d.x};
    };
    // Four vertices a point: a feather of one pixel on each side of the solid
    // core fades to transparent, which anti-aliases the edges.
    for (size_t i = 0; i < n; ++i) {
        Vec2 normal;
        float miter = 1.0f;
        const bool hasPrev = i > 0 || closed;
        const bool hasNext = i + 1 < n || closed;
        if (hasPrev && hasNext) {
            // In a closed loop the first and last entries are the same point. Both take the
            // segment n - 2 as previous and segment 0 as next, so the ends meet with one normal.
            const Vec2 a = normalOf(i > 0 ? i - 1 : n - 2);
            const Vec2 b = normalOf(i + 1 < n ? i : 0);
            normal = (a + b).Normalized();
            // Where the line doubles straight back the two normals cancel out, so the next
            // segment's normal stands in.
            if (normal.LengthSquared() == 0.0f) normal = b;
            // Sharp turns would grow spikes; the miter is capped at twice the width.
            miter = std::min(1.0f / std::max(Dot(normal, b), 0.5f), 2.0f);
        } else {
            normal = normalOf(i + 1 < n ? i : i - 1);
        }
        const float t = along[i] / total;
        const float half = std::max(Lerp(line.startWidth, line.endWidth, t) * 0.5f, 0.0f);
        const Color color = Lerp(line.startColor, line.endColor, t);
        const float core = std::max(half - 0.5f, 0.0f) * miter;
        const float outer = (half + 0.5f) * miter;
        // Lines thinner than a pixel fade instead of vanishing.
        const SDL_Color solid = ToSdl(color.WithAlpha(color.a * std::min(1.0f, half * 2.0f)));
        SDL_Color clear = solid;
        clear.a = 0;
        const Vec2 p = points[i];
        const float offsets[4] = {outer, core, -core, -outer};
        for (int k = 0; k < 4; ++k) {
            const Vec2 q = p + normal * offsets[k];
            vertices_.push_back({SDL_FPoint{q.x, Flip(q.y)}, (k == 0 || k == 3) ? clear : solid, SDL_FPoint{0, 0}});
        }
    }
    // Joins the four vertices of each point to those of the next with three bands: feather, core,
    // feather.
    for (size_t i = 0; i + 1 < n; ++i) {
        const int a = static_cast<int>(i * 4);
        for (int k = 0; k < 3; ++k) {
            const int p0 = a + k, p1 = a + k + 1, q0 = a + 4 + k, q1 = a + 4 + k + 1;
            indices_.insert(indices_.end(), {p0, q0, q1, p0, q1, p1});
        }
    }
    batch_ = {nullptr, BlendMode::Alpha, currentClip_};
    FlushBatch();
}

void SdlRenderBackend::Draw(const DrawList& list, ArtLibrary& art) {
    if (!renderer_) return;
    // Flip depends on this height, so it is read before anything is placed.
    outputHeight_ = OutputSize().y;
    text_->NextFrame();
    // -2 is no clip index and differs from the -1 of an unclipped item, so the first SetClip of
    // the frame is not taken for a repeat.
    currentClip_ = -2;
    SDL_RenderSetClipRect(renderer_, nullptr);
    const SDL_Color clear = ToSdl(list.clearColor);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
    vertices_.clear();
    indices_.clear();
    batch_ = {};

    for (const DrawItem& item : list.items()) {
        if (item.kind == DrawKind::Quad) {
            const QuadCommand& quad = list.quads()[item.index];
            const TextureSlot& slot = Texture(quad.texture, art);
            // Untextured quads draw without texture: no sampling at all.
            SDL_Texture* texture = quad.texture == kNoTexture ? nullptr : slot.texture;
            if (texture != batch_.texture || quad.blend != batch_.blend || item.clip != batch_.clip) {
                FlushBatch();
                SetClip(list, item.clip);
                batch_ = {texture, quad.blend, item.clip};
            }
            if (!CopyOpaque(quad, texture)) AddQuad(quad, slot);
            continue;
        }
        // Text and lines are drawn at once, so the waiting quads must go first, under the clip
        // they were gathered with.
        FlushBatch();
        batch_ = {};
        SetClip(list, item.clip);
        if (item.kind == DrawKind::Text) DrawText(list, list.texts()[item.index]);
        else DrawPolyline(list, list.polylines()[item.index]);
    }
    FlushBatch();
}

void SdlRenderBackend::Flush() {
    if (renderer_) SDL_RenderFlush(renderer_);
}

void SdlRenderBackend::Present() {
    if (renderer_) SDL_RenderPresent(renderer_);
}

// Reads back the current render target, so the picture must be drawn and not yet presented;
// Renderer::SaveFramePng calls Submit just before. The surface is freed whether or not reading and
// writing succeed.
bool SdlRenderBackend::SavePng(const std::string& path) {
    const Vec2 size = OutputSize();
    const int w = static_cast<int>(size.x);
    const int h = static_cast<int>(size.y);
    SDL_Surface* surface = w > 0 && h > 0 ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    if (!surface) {
        Log::Error("Cannot save '{0}': no picture to read ({1})", path, std::string(SDL_GetError()));
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) == 0;
    if (ok) ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) Log::Error("Cannot save '{0}': {1}", path, std::string(SDL_GetError()));
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace eng
