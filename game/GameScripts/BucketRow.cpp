#include "game/GameScripts/BucketRow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/GameScripts/Bucket.h"
#include "game/GameScripts/BucketManager.h"
#include "game/GameScripts/BucketTemplate.h"
#include "game/GameScripts/Hoop.h"
#include "game/GameScripts/HoopTemplate.h"

namespace pegfall {

// The buckets' bottom edge sits this far above the bottom of the view, and
// the hoop this far above the buckets' centre.
constexpr float kRowLift = 0.2f;
constexpr float kHoopAboveRow = 1.8f;

BucketRowLayout BucketRowLayout::Across(const eng::Camera& camera) {
    BucketRowLayout layout;
    const float halfHeight = camera.View().HalfHeightAt(std::abs(camera.transform().position().z));
    layout.halfWidth = camera.ScreenHalfWidth();
    layout.y = camera.transform().position().y - halfHeight + kRowLift + layout.height * 0.5f;
    layout.hoopY = layout.y + kHoopAboveRow;
    return layout;
}

BucketRowParts AddBucketsAndHoop(eng::Scene& scene, const BucketRowLayout& layout) {
    eng::ConstructionScope construction(scene);
    BucketRowParts parts;
    eng::GameObject& root = *scene.CreateGameObject("Buckets");
    parts.manager = root.AddComponent<BucketManager>();
    const int count = std::max(layout.count, 0);
    if (count != layout.count) eng::Log::Error("Bucket row: {0} buckets cannot be built; building none", layout.count);
    const float slot = count > 0 ? layout.halfWidth * 2.0f / static_cast<float>(count) : 0.0f;
    BucketLook look;
    look.size = {std::max(slot - layout.gap, 0.0f), layout.height};
    for (int i = 0; i < count; ++i) {
        const float x = -layout.halfWidth + slot * (static_cast<float>(i) + 0.5f);
        parts.manager->AddBucket(&InstantiateBucket(scene, {x, layout.y, 0.0f}, look, &root.transform));
    }
    parts.hoop = &InstantiateHoop(scene, {0.0f, layout.hoopY, 0.0f});
    return parts;
}

BucketRowParts AddBucketsAndHoop(eng::Scene& scene, const eng::Camera& camera) {
    return AddBucketsAndHoop(scene, BucketRowLayout::Across(camera));
}

}  // namespace pegfall
