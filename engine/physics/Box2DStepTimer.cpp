// Box2D's step timer, built in place of Box2D's own b2_timer.cpp.
//
// b2World::Step and the island solver time their phases into b2Profile with
// b2Timer. Nothing in the game reads that profile, yet natively every timer
// read is a clock call, about a tenth of a step; in the browser Box2D's own
// source already falls back to a timer that reads nothing. This timer reads
// nothing on every target, so both targets build the same Box2D. The timings
// never feed the simulation: a world steps to the same bits either way.

#include "box2d/b2_timer.h"

b2Timer::b2Timer() {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const { return 0.0f; }
