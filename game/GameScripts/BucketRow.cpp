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
#include "game/art/GameArt.h"

namespace pegfall {

// The buckets' bottom edge sits this far above the bottom of the view, and
// the hoop this far above the buckets' centre.
constexpr float kRowLift = 0.2f;
constexpr float kHoopAboveRow = 1.8f;

namespace {

// One bucket's place in a row of `count`: the centre x of slot i, and the
// body's width, an equal share of the row less the gap.
struct BucketSlot {
    float x = 0.0f;
    float width = 0.0f;
};

BucketSlot SlotOf(const BucketRowLayout& layout, int count, int i) {
    const float slot = count > 0 ? layout.halfWidth * 2.0f / static_cast<float>(count) : 0.0f;
    return {-layout.halfWidth + slot * (static_cast<float>(i) + 0.5f), std::max(slot - layout.gap, 0.0f)};
}

}  // namespace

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
    // The row's rank colours: warm for the small multipliers, and the prize
    // in a violet of its own.
    parts.manager->multiplier1Color = art::kMultiplier1;
    parts.manager->multiplier2Color = art::kMultiplier2;
    parts.manager->multiplier4Color = art::kMultiplier4;
    parts.manager->multiplier6Color = art::kMultiplier6;
    parts.manager->multiplier10Color = art::kMultiplier10;
    const int count = std::max(layout.count, 0);
    if (count != layout.count) eng::Log::Error("Bucket row: {0} buckets cannot be built; building none", layout.count);
    BucketLook look;
    look.size = {SlotOf(layout, count, 0).width, layout.height};
    for (int i = 0; i < count; ++i) {
        const float x = SlotOf(layout, count, i).x;
        parts.manager->AddBucket(&InstantiateBucket(scene, {x, layout.y, 0.0f}, look, &root.transform));
    }
    parts.hoop = &InstantiateHoop(scene, {0.0f, layout.hoopY, 0.0f});
    return parts;
}

BucketRowParts AddBucketsAndHoop(eng::Scene& scene, const eng::Camera& camera) {
    return AddBucketsAndHoop(scene, BucketRowLayout::Across(camera));
}

void LayOutBuckets(BucketManager& manager, const BucketRowLayout& layout) {
    const std::vector<eng::Ref<Bucket>>& buckets = manager.GetBuckets();
    const int count = static_cast<int>(buckets.size());
    for (int i = 0; i < count; ++i) {
        Bucket* bucket = buckets[static_cast<size_t>(i)].Get();
        // A destroyed bucket leaves its slot empty.
        if (!bucket) continue;
        const BucketSlot slot = SlotOf(layout, count, i);
        bucket->transform().SetPosition({slot.x, layout.y, 0.0f});
        ResizeBucket(*bucket, {slot.width, layout.height});
    }
}

}  // namespace pegfall
