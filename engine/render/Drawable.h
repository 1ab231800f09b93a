#pragma once
// The base of every component the renderer draws in the world (sprites,
// lines, particle effects, world text).
//
// A drawable is listed with the engine's Renderer while it is active and
// enabled; each drawn frame the renderer asks every listed drawable, in
// creation order, to add its commands to the frame's DrawList. The list then
// orders them by sortingOrder, keeping creation order among equals.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"

namespace eng {

class ArtLibrary;

// What a drawable needs while it adds its commands.
struct DrawContext {
    const CameraView& view;
    DrawList& list;
    ArtLibrary& art;
    // Reusable storage for converted points (kept across frames).
    std::vector<Vec2>& points;
};

class Drawable : public Component {
public:
    Drawable();
    ~Drawable() override;

    // Draw order among world drawables: higher draws on top.
    int sortingOrder = 0;

    // Strictly increasing in order of construction, across the whole program.
    uint64_t creationIndex() const { return creationIndex_; }

    // Adds this drawable's commands for the frame (in the World layer).
    virtual void Draw(DrawContext& context) const = 0;

    // Listing with the renderer follows the active-and-enabled state.
    void OnEnable() final;
    void OnDisable() final;

private:
    uint64_t creationIndex_ = 0;
    Engine* listedWith_ = nullptr;
};

}  // namespace eng
