#pragma once
// The UI's draw step: every enabled canvas, in drawing order, emits its
// graphics into the frame's draw list on the UI layer (after the world),
// depth first in hierarchy order, so children draw over their parents and
// later siblings over earlier ones. Canvas groups multiply their alpha down
// the tree; a subtree whose alpha is 0 emits nothing.
//
// DrawUi has the shape of a render DrawContributor; the renderer calls it
// after the world components each drawn frame.

namespace eng {

class Canvas;
class DrawList;
class Engine;

void DrawUi(Engine& engine, DrawList& list);
void DrawCanvas(Canvas& canvas, DrawList& list);

}  // namespace eng
