#pragma once
// A text label placed in the world (not on the UI canvas): the ball count on
// the play field, a bucket's multiplier. The text's anchor point, chosen by
// the two alignments, sits at the object's position; the label scales with
// the object and the camera but does not turn.

#include <string>

#include "engine/render/Drawable.h"

namespace eng {

class WorldText : public Drawable {
public:
    std::string text;
    Color color = Color::White();
    // The font's size (its em height) in world units at scale 1.
    float fontSize = 0.5f;
    FontStyle fontStyle = FontStyle::Regular;
    // Which point of the text sits at the object: Center/Middle centres it,
    // Left puts its left edge there, Top its top, and so on.
    HorizontalAlign horizontal = HorizontalAlign::Center;
    VerticalAlign vertical = VerticalAlign::Middle;
    // Wraps lines at this width in world units; 0 breaks lines only at '\n'.
    float wrapWidth = 0.0f;

    void Draw(DrawContext& context) const override;
};

}  // namespace eng
