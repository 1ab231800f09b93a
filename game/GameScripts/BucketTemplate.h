#pragma once
// The bucket template: a box trigger area with a tinted rounded body, the
// multiplier label in the world above it and the burst of a catch.

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace pegfall {

class Bucket;

struct BucketLook {
    // The body's size in world units; the trigger area covers it.
    eng::Vec2 size{1.0f, 0.6f};
    // The label's em height in world units.
    float labelSize = 0.36f;
    int sortingOrder = 5;
};

// A bucket at `position` (world) under `parent`. Its multiplier is 1 until the
// scene's BucketManager deals.
Bucket& InstantiateBucket(eng::Scene& scene, eng::Vec3 position, const BucketLook& look = {},
                          eng::Transform* parent = nullptr);

// Gives a bucket built by InstantiateBucket a new body size (a re-laid row):
// its trigger area and its body follow, its label stays centred on it.
void ResizeBucket(Bucket& bucket, eng::Vec2 size);

}  // namespace pegfall
