#include "engine/render/WorldText.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace eng {

void WorldText::Draw(DrawContext& context) const {
    if (text.empty() || color.a <= 0.0f) return;
    const Vec3 screen = context.view.WorldToScreenPoint(transform().position());
    if (!context.view.orthographic && screen.z <= 0.0f) return;
    const Vec3 scale = transform().lossyScale();
    const float pixelsPerUnit = context.view.PixelsPerUnitAt(screen.z);
    const float pixelSize = fontSize * std::fabs(scale.y) * pixelsPerUnit;
    // Below a pixel nothing readable is left (a label scaled to zero).
    if (pixelSize < 1.0f) return;

    TextCommand command;
    command.fontSize = pixelSize;
    command.style = fontStyle;
    command.color = color;
    command.horizontal = horizontal;
    command.vertical = vertical;
    command.wrap = wrapWidth > 0.0f;
    // A box of no height at the anchor: the alignment places the text around it.
    const float boxWidth = command.wrap ? wrapWidth * std::fabs(scale.x) * pixelsPerUnit : 0.0f;
    float left = screen.x;
    if (horizontal == HorizontalAlign::Center) left -= boxWidth * 0.5f;
    else if (horizontal == HorizontalAlign::Right) left -= boxWidth;
    command.box = {left, screen.y, boxWidth, 0.0f};
    context.list.AddText(text, command, DrawLayer::World, sortingOrder);
}

}  // namespace eng
