/*
 * Deals multipliers to the buckets and gives each the matching tint. Both randomize methods take a
 * finished list from Deal and pair entry i with buckets[i]; one applies it at once, the other
 * hands it to the buckets one after another. Awake has to build the colour table before Start
 * makes the first deal, since a missing entry tints a bucket white.
 */
#include "game/GameScripts/BucketManager.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/Sequence.h"
#include "game/GameScripts/Bucket.h"
#include "game/tournament/TournamentService.h"

namespace pegfall {

// The stagger between the change animations of neighbouring buckets.
constexpr float kShuffleStagger = 0.05f;

void BucketManager::Awake() {
    // The table holds copies, so the colour fields must be set before this runs; later changes go
    // through SetMultiplierColor.
    multiplierColors = {
        {1, multiplier1Color}, {2, multiplier2Color}, {4, multiplier4Color},
        {6, multiplier6Color}, {10, multiplier10Color},
    };
}

void BucketManager::Start() {
    // A list already filled through AddBucket keeps its order. Otherwise the order in which the
    // scene returns the buckets becomes the deal order.
    if (buckets.empty()) {
        for (Bucket* bucket : scene().FindObjectsOfType<Bucket>()) buckets.emplace_back(bucket);
        eng::Log::Info("Auto-found {0} buckets", static_cast<int>(buckets.size()));
    }
    if (randomizeOnStart) RandomizeMultipliers();
}

std::vector<int> BucketManager::Deal() const {
    if (buckets.empty()) {
        eng::Log::Warning("No buckets to randomize!");
        return {};
    }
    // Dealing from an empty list would take every value modulo zero.
    if (availableMultipliers.empty()) {
        eng::Log::Error("No multipliers to deal: availableMultipliers is empty");
        return {};
    }
    // Entries whose bucket is gone still count, so the number of draws depends on the list's
    // length alone.
    const std::size_t n = buckets.size();
    const std::size_t k = availableMultipliers.size();
    std::vector<int> deal(n);
    // With the default values, 7 buckets start from 1, 2, 4, 6, 10, 1, 2, and 3 buckets from 1, 2,
    // 4.
    for (std::size_t i = 0; i < n; ++i) deal[i] = availableMultipliers[i % k];
    // Fisher–Yates from the top down: n − 1 draws from the shared stream, in
    // this order, so every player of the match gets the same deal.
    for (int j = static_cast<int>(n); j > 1;) {
        // Drawn before j steps down, so a value may stay in its own slot. The swap needs r below
        // the j passed here: with 5 buckets, r = 5 would index past the end.
        const int r = TournamentService::RandomRange(0, j);
        --j;
        std::swap(deal[static_cast<std::size_t>(j)], deal[static_cast<std::size_t>(r)]);
    }
    return deal;
}

void BucketManager::RandomizeMultipliers() {
    const std::vector<int> deal = Deal();
    if (deal.empty()) return;
    for (std::size_t i = 0; i < deal.size(); ++i) {
        Bucket* bucket = buckets[i].Get();
        // The value dealt to an empty entry is dropped, not passed to the next bucket.
        if (!bucket) continue;
        bucket->SetMultiplier(deal[i]);
        bucket->SetColor(GetColorForMultiplier(deal[i]));
    }
    eng::Log::Info("Multipliers randomized!");
}

void BucketManager::RandomizeMultipliersWithAnimation() {
    // All draws happen here, before the stagger, so animation timing can't change their order.
    const std::vector<int> deal = Deal();
    if (deal.empty()) return;
    eng::Sequence sequence = engine().tweens.CreateSequence();
    for (std::size_t i = 0; i < deal.size(); ++i) {
        // Bucket i starts at i × 0.05 s: the fifth at 0.2 s, ending at 0.7 s with the default
        // duration. Until its turn, a bucket scores with its old multiplier.
        const int m = deal[i];
        const eng::Color color = GetColorForMultiplier(m);
        // The bucket is looked up when the callback runs: the list may change
        // within the stagger.
        sequence.InsertCallback(static_cast<float>(i) * kShuffleStagger, [this, i, m, color] {
            if (i >= buckets.size()) return;
            if (Bucket* bucket = buckets[i].Get())
                bucket->AnimateMultiplierChange(m, color, shuffleAnimationDuration, shuffleEase);
        });
    }
    sequence.SetLink(*this);
    eng::Log::Info("Multipliers randomized with animation!");
}

eng::Color BucketManager::GetColorForMultiplier(int m) const {
    const auto found = multiplierColors.find(m);
    return found != multiplierColors.end() ? found->second : eng::Color::White();
}

// Buckets already tinted keep their colour until the next deal.
void BucketManager::SetMultiplierColor(int m, eng::Color color) { multiplierColors[m] = color; }

void BucketManager::AddBucket(Bucket* bucket) {
    if (!bucket) return;
    // A bucket listed twice would receive two values per deal and cost an extra draw.
    if (std::find(buckets.begin(), buckets.end(), eng::Ref<Bucket>(bucket)) != buckets.end()) return;
    buckets.emplace_back(bucket);
}

std::vector<eng::Ref<Bucket>>& BucketManager::GetBuckets() { return buckets; }

void BucketManager::OnBallCollected(Bucket* /*bucket*/, int /*multiplier*/, int /*pegsHit*/, int /*finalScore*/) {
    if (randomizeAfterEachBall) RandomizeMultipliersWithAnimation();
}

}  // namespace pegfall
