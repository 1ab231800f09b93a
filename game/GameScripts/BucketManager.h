#pragma once
// The row of buckets and their multipliers: the values to deal, the colour of
// each value, and the deal itself, a Fisher–Yates shuffle drawn from the
// match-shared stream so every player of one match sees the same buckets.
// A deal over n buckets draws exactly n − 1 values.

#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace pegfall {

class Bucket;

class BucketManager : public eng::Component {
public:
    // Authored settings.
    // In deal order: bucket i receives the i-th value of the shuffled deal.
    // Left empty, it is filled with the scene's buckets when the scene starts.
    std::vector<eng::Ref<Bucket>> buckets;
    // The values dealt, repeated in order over more buckets, cut off over fewer.
    std::vector<int> availableMultipliers{1, 2, 4, 6, 10};
    bool randomizeOnStart = true;
    bool randomizeAfterEachBall = false;
    eng::Color multiplier1Color{1.0f, 0.3f, 0.3f, 1.0f};
    eng::Color multiplier2Color{1.0f, 0.6f, 0.2f, 1.0f};
    eng::Color multiplier4Color{1.0f, 0.8f, 0.2f, 1.0f};
    eng::Color multiplier6Color{0.4f, 1.0f, 0.3f, 1.0f};
    eng::Color multiplier10Color{0.2f, 1.0f, 0.2f, 1.0f};
    // Whole length of one bucket's change animation, seconds.
    float shuffleAnimationDuration = 0.5f;
    // Ease of the grow-back half of the change animation.
    eng::Ease shuffleEase = eng::Ease::OutBack;

    // Run-time state: the tint of each multiplier, built at creation from the
    // five colours above (keys 1, 2, 4, 6 and 10).
    std::map<int, eng::Color> multiplierColors;

    void RandomizeMultipliers();
    void RandomizeMultipliersWithAnimation();
    // White for a multiplier without an entry.
    eng::Color GetColorForMultiplier(int m) const;
    void SetMultiplierColor(int m, eng::Color color);
    void AddBucket(Bucket* bucket);
    std::vector<eng::Ref<Bucket>>& GetBuckets();
    // Reshuffles when randomizeAfterEachBall is set; the arguments are not used.
    void OnBallCollected(Bucket* bucket, int multiplier, int pegsHit, int finalScore);

    void Awake() override;
    void Start() override;

private:
    // The shuffled deal, one value per bucket; empty when there is nothing to deal.
    std::vector<int> Deal() const;
};

}  // namespace pegfall
