#pragma once
// Text: a label drawn in its rectangle. The render layer lays it out and
// draws it with SDL2_ttf and the DejaVu font; this component says what and
// how: the string, its colour and alpha, its size in canvas units, bold or
// regular, its alignment in the rectangle and whether it wraps at the
// rectangle's width. Text that does not fit overflows the rectangle.

#include <string>

#include "engine/ui/Graphic.h"

namespace eng {

class Text : public Graphic {
public:
    std::string text;
    // The font's pixel height at a canvas scale of 1.
    float fontSize = 36.0f;
    bool bold = false;
    HorizontalAlign horizontalAlign = HorizontalAlign::Center;
    VerticalAlign verticalAlign = VerticalAlign::Middle;
    bool wrap = false;

    void SetText(std::string value) { text = std::move(value); }

    void Draw(const UiDrawContext& context) const override;
};

}  // namespace eng
