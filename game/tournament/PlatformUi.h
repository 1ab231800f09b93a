#pragma once
// Small builders for the local platform's own screens (the lobby, the key
// pad, the results screen): canvases, panels, labels and buttons laid out in
// a 1080 x 1920 portrait reference canvas.

#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace eng {
class Button;
class Canvas;
class GameObject;
class UiImage;
class RectTransform;
class Scene;
class Text;
}  // namespace eng

namespace pegfall::platform_ui {

// Where an element sits in its parent: anchors, pivot, size and the pivot's
// offset from the anchors, in canvas units.
struct Box {
    eng::Vec2 anchorMin{0.5f, 0.5f};
    eng::Vec2 anchorMax{0.5f, 0.5f};
    eng::Vec2 pivot{0.5f, 0.5f};
    eng::Vec2 size{100.0f, 100.0f};
    eng::Vec2 position{};
};

// A box of `size` centred on the point `position` from the parent's top
// centre (y grows downwards here, as a screen is read).
Box FromTop(eng::Vec2 position, eng::Vec2 size);
// The whole of the parent.
Box Fill();
// The whole of the parent and far beyond: a dimmer under a canvas that fits
// its 1080 x 1920 frame into the screen still covers the margins around it.
Box Bleed();

// The platform's colours.
struct Palette {
    static constexpr eng::Color background = eng::Color::Hex(0x14213D);
    static constexpr eng::Color panel = eng::Color::Hex(0x1F3A60);
    static constexpr eng::Color button = eng::Color::Hex(0xFCA311);
    static constexpr eng::Color quietButton = eng::Color::Hex(0x3C6E9F);
    static constexpr eng::Color text = eng::Color::Hex(0xFFFFFF);
    static constexpr eng::Color buttonText = eng::Color::Hex(0x14213D);
    static constexpr eng::Color warning = eng::Color::Hex(0xFF8C69);
    static constexpr eng::Color dim = eng::Color::Hex(0xB8C4D6);
};

// A root object with an overlay canvas at this sorting order.
eng::Canvas& MakeCanvas(eng::Scene& scene, const std::string& name, int sortingOrder);
eng::RectTransform& Element(eng::Scene& scene, eng::GameObject& parent, const std::string& name, const Box& box);
eng::UiImage& Panel(eng::Scene& scene, eng::GameObject& parent, const std::string& name, const Box& box,
                  eng::Color color);
eng::Text& Label(eng::Scene& scene, eng::GameObject& parent, const std::string& name, const Box& box,
                 const std::string& text, float fontSize,
                 eng::HorizontalAlign align = eng::HorizontalAlign::Center);
// A coloured button with a caption; the caption is a child named "Caption"
// that lets pointers through to the button.
eng::Button& MakeButton(eng::Scene& scene, eng::GameObject& parent, const std::string& name, const Box& box,
                        const std::string& caption, std::function<void()> onClick,
                        eng::Color color = Palette::button);
// The game's button look on an image: a rounded, raised panel in the
// image's own colour.
void StyleButton(eng::UiImage& image);
// Makes the button click audibly (a source of its own on the SFX group).
void AddClick(eng::Button& button);
// The caption label of a button made by MakeButton.
eng::Text* Caption(const eng::Button& button);

}  // namespace pegfall::platform_ui
