/*
 * Stores each command in the array of its kind and adds an item holding its sort key, its index
 * there and the clip in force. Strings and points are appended to shared pools and found by offset
 * and length, which stay valid when a pool grows. Sort moves only the items, so those indices
 * still hold afterwards.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cassert>

namespace eng {

// Disjoint spans give a negative extent, cut to 0: 0..10 and 20..30 yield x = 20, width 0.
RectF Intersect(const RectF& a, const RectF& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax());
    const float y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

uint64_t MakeSortKey(DrawLayer layer, int order, uint32_t sequence) {
    // 8 bits of layer, 24 bits of biased order, 32 bits of sequence.
    constexpr int kOrderLimit = (1 << 23) - 1;
    // Clamped before the bias is added, so a huge order can't spill into the layer bits. Order -1
    // in the Ui layer with sequence 5 becomes 0x017FFFFF00000005.
    const int clamped = std::clamp(order, -kOrderLimit, kOrderLimit);
    const uint64_t biased = static_cast<uint64_t>(clamped + (1 << 23));
    return (static_cast<uint64_t>(layer) << 56) | (biased << 32) | sequence;
}

// Leaves screenSize and clearColor as they are.
void DrawList::Clear() {
    items_.clear();
    quads_.clear();
    texts_.clear();
    polylines_.clear();
    clips_.clear();
    clipStack_.clear();
    textPool_.clear();
    pointPool_.clear();
}

void DrawList::AddItem(DrawKind kind, uint32_t index, DrawLayer layer, int order) {
    const auto sequence = static_cast<uint32_t>(items_.size());
    // The item keeps the clip's index, so popping the clip later doesn't unclip it.
    const int32_t clip = clipStack_.empty() ? -1 : clipStack_.back();
    items_.push_back({MakeSortKey(layer, order, sequence), kind, index, clip});
}

void DrawList::AddQuad(const QuadCommand& quad, DrawLayer layer, int order) {
    quads_.push_back(quad);
    AddItem(DrawKind::Quad, static_cast<uint32_t>(quads_.size() - 1), layer, order);
}

void DrawList::AddText(std::string_view text, const TextCommand& style, DrawLayer layer, int order) {
    if (text.empty()) return;
    TextCommand& added = texts_.emplace_back(style);
    // Read before the append: after "ab", the string "cde" gets offset 2 and length 3.
    added.textOffset = static_cast<uint32_t>(textPool_.size());
    added.textLength = static_cast<uint32_t>(text.size());
    textPool_.append(text);
    AddItem(DrawKind::Text, static_cast<uint32_t>(texts_.size() - 1), layer, order);
}

void DrawList::AddPolyline(std::span<const Vec2> points, const PolylineCommand& style, DrawLayer layer, int order) {
    if (points.size() < 2) return;
    PolylineCommand& added = polylines_.emplace_back(style);
    added.pointOffset = static_cast<uint32_t>(pointPool_.size());
    added.pointCount = static_cast<uint32_t>(points.size());
    pointPool_.insert(pointPool_.end(), points.begin(), points.end());
    AddItem(DrawKind::Polyline, static_cast<uint32_t>(polylines_.size() - 1), layer, order);
}

void DrawList::PushClip(const RectF& rect) {
    // The top of the stack already holds the overlap of the clips below it, so one intersection is
    // enough.
    const RectF clipped = clipStack_.empty() ? rect : Intersect(clips_[static_cast<size_t>(clipStack_.back())], rect);
    clips_.push_back(clipped);
    clipStack_.push_back(static_cast<int32_t>(clips_.size() - 1));
}

void DrawList::PopClip() {
    assert(!clipStack_.empty() && "DrawList::PopClip without a matching PushClip");
    // Only the stack shrinks; the rectangle stays in clips_ for the items that refer to it.
    if (!clipStack_.empty()) clipStack_.pop_back();
}

void DrawList::Sort() {
    // Keys are unique (the sequence is part of them), so an unstable sort is stable here.
    std::sort(items_.begin(), items_.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.sortKey < b.sortKey; });
}

// The view points into the pool and is good only until the next AddText or Clear.
std::string_view DrawList::Text(const TextCommand& text) const {
    return std::string_view(textPool_).substr(text.textOffset, text.textLength);
}

std::span<const Vec2> DrawList::Points(const PolylineCommand& line) const {
    return std::span<const Vec2>(pointPool_).subspan(line.pointOffset, line.pointCount);
}

// Items are compared in their current order, so both lists should be sorted or neither. Textures
// compare by id alone; a picture replaced under the same id shows up in ArtLibrary::revision
// instead.
bool DrawList::SameDrawing(const DrawList& other) const {
    return screenSize == other.screenSize && clearColor == other.clearColor && items_ == other.items_ &&
           quads_ == other.quads_ && texts_ == other.texts_ && polylines_ == other.polylines_ &&
           clips_ == other.clips_ && textPool_ == other.textPool_ && pointPool_ == other.pointPool_;
}

}  // namespace eng
