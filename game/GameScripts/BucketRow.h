#pragma once
// The game scene's row of buckets along the bottom of the play field, their
// BucketManager and the extra-ball hoop.

#include "engine/core/Scene.h"

namespace pegfall {

class BucketManager;
class Hoop;

struct BucketRowLayout {
    int count = 5;
    // The row spans x in [-halfWidth, halfWidth]; each bucket takes an equal
    // slot of it less `gap` between neighbours.
    float halfWidth = 2.6f;
    float gap = 0.08f;
    // The centre height of the buckets and their height.
    float y = -4.4f;
    float height = 0.6f;
    // The height at which the hoop sweeps.
    float hoopY = -2.6f;
};

struct BucketRowParts {
    BucketManager* manager = nullptr;
    Hoop* hoop = nullptr;
};

// Builds the manager, `layout.count` buckets left to right (the deal order)
// and the hoop.
BucketRowParts AddBucketsAndHoop(eng::Scene& scene, const BucketRowLayout& layout = {});

}  // namespace pegfall
