#pragma once
// Pictures drawn by code: anti-aliased shapes, soft glows and gradients.
// Shapes are white with the shape in the alpha channel, so a sprite's tint
// gives them their colour. Edges are anti-aliased by the pixel's coverage
// (distance to the edge, clamped to one pixel).

#include <cstdint>
#include <functional>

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

namespace eng::procedural {

// Pictures from a function of the point, in picture coordinates centred on
// the picture: u runs from -1 at the left edge to 1 at the right, v from -1
// at the bottom to 1 at the top (so "up" in the function is up on screen).
//
// A white mask from an inside test, anti-aliased by `samples` × `samples`
// sub-pixel samples (shapes with corners: stars, clock hands).
Image Mask(int width, int height, const std::function<bool(float u, float v)>& inside, int samples = 4);
// Any picture: the colour (alpha included) at each pixel's centre.
Image Paint(int width, int height, const std::function<Color(float u, float v)>& colorAt);

// A lit sphere seen from the front, in greys so a tint colours it: mostly
// light (at least `body` bright), a soft highlight up and to the left, a
// darker rim and a small specular glint. Light art keeps bright tints bright.
Image ShadedSphere(int size, float body = 0.9f, float rim = 0.62f);
// A ring of round cross-section (a torus seen from the front), lit from the
// top left; `thickness` is the tube's width as a share of the radius.
Image ShadedTorus(int size, float thickness);
// A rounded rectangle shaded as a cylinder lying across x (lit left of
// centre), sliced like RoundedRect.
Image ShadedCylinder(int width, int height, int radius);
// A rounded panel lit from above: a bright top lip, a body that darkens
// towards the bottom and a thin inner rim; sliced like RoundedRect.
Image ShadedPanel(int width, int height, int radius);
// The glint of a round glossy thing: a soft light spot up and to the left
// and a faint rim light at the bottom right, white on transparent, to draw
// additively over a tinted ShadedSphere.
Image SphereGloss(int size);
// A star of `points` points whose inner corners sit at `innerRatio` of the
// outer radius.
Image Star(int size, int points, float innerRatio);
// Black, transparent in the middle and darkening towards the corners.
Image Vignette(int size, float strength);
// Soft light dots of several sizes scattered over a transparent picture,
// from a fixed seed (the same picture every run).
Image Bokeh(int width, int height, int dots, uint32_t seed);

}  // namespace eng::procedural
