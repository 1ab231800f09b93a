#pragma once
// The peg template: a fixed circle collider (not a trigger) that the ball
// bounces off, the peg's sprite and the Peg component; and the particle burst
// the peg registry spawns at each removed peg.

#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace pegfall {

// Radius of a peg's collider and half its sprite's size at scale 1, world units.
inline constexpr float kPegRadius = 0.2f;
// The template's colours: a calm blue at rest, a warm orange once lit (and
// the rest colour of special pegs, which the template rings in white).
inline constexpr eng::Color kPegRestColor = eng::Color::Hex(0x4895EF);
inline constexpr eng::Color kPegLitColor = eng::Color::Hex(0xFF9F1C);

// The rest tint of a special peg (its hitColor): a violet that no lit peg
// shows, so a special peg is never mistaken for one the ball has lit.
inline constexpr eng::Color kSpecialPegColor = eng::Color::Hex(0xC04DFF);

// A peg; `special` marks it as a special peg before its creation step runs.
eng::Template PegTemplate(bool special = false);
// A short burst of sparks that plays once on creation.
eng::Template PegBurstTemplate();

}  // namespace pegfall
