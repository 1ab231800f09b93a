#pragma once
// The game scene's row of buckets along the bottom of the play field, their
// BucketManager and the extra-ball hoop above them.

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

namespace pegfall {

class BucketManager;
class Hoop;

struct BucketRowLayout {
    int count = 5;
    // The row spans x in [-halfWidth, halfWidth]; each bucket takes an equal
    // slot of it less `gap` between neighbours.
    float halfWidth = 4.5f;
    float gap = 0.1f;
    // The centre height of the buckets, and their height.
    float y = -7.4f;
    float height = 0.8f;
    // The height at which the hoop sweeps.
    float hoopY = -5.6f;

    // The row across the camera's visible width at the bottom of its view.
    static BucketRowLayout Across(const eng::Camera& camera);
};

struct BucketRowParts {
    BucketManager* manager = nullptr;
    Hoop* hoop = nullptr;
};

// Builds the manager, `layout.count` buckets left to right (the deal order)
// and the hoop.
BucketRowParts AddBucketsAndHoop(eng::Scene& scene, const BucketRowLayout& layout);
BucketRowParts AddBucketsAndHoop(eng::Scene& scene, const eng::Camera& camera);

// Re-lays the manager's buckets, in list order from left to right, across
// `layout` as AddBucketsAndHoop built them: each moves to its slot and takes
// its width (for a new screen width). The list's length, not layout.count,
// sets the slots.
void LayOutBuckets(BucketManager& manager, const BucketRowLayout& layout);

}  // namespace pegfall
