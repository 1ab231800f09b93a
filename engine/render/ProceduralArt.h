#pragma once
// Pictures drawn by code: anti-aliased shapes, soft glows and gradients.
// Shapes are white with the shape in the alpha channel, so a sprite's tint
// gives them their colour. Edges are anti-aliased by the pixel's coverage
// (distance to the edge, clamped to one pixel).

#include "engine/core/Math.h"
#include "engine/render/ArtLibrary.h"

namespace eng::procedural {

// A filled disc filling a size × size picture.
Image Circle(int size);
// A ring whose stroke is `thickness` of the radius (0..1).
Image Ring(int size, float thickness);
// A rounded rectangle of width × height with corners of `radius` texels,
// sliced so the corners keep their size when stretched.
Image RoundedRect(int width, int height, int radius);
// A radial glow: full at the centre, fading to nothing at the edge;
// `falloff` shapes the fade (1 linear, 2 softer).
Image Glow(int size, float falloff);
// A ball with a soft highlight, shaded in grey so a tint colours it.
Image ShadedBall(int size);
// A gradient between two colours; vertical runs from `from` at the top to `to`
// at the bottom, horizontal from left to right.
Image Gradient(int width, int height, Color from, Color to, bool vertical);

}  // namespace eng::procedural
