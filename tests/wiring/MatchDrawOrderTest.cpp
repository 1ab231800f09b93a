// The order of the shared draws in the real game scene: the board takes the
// match stream's first value, the multiplier deal the values after it, so
// every device of one match places the same board and deals the same row.
// One seed's board and deal are pinned, so a change in the scene's start-up
// order (which would give opponents different boards) cannot pass unseen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/GameScripts/BoardTemplate.h"
#include "game/GameScripts/Bucket.h"
#include "game/GameScripts/BucketManager.h"
#include "game/GameScripts/LevelLayoutManager.h"
#include "game/scenes/Scenes.h"
#include "game/tournament/LocalPlatform.h"
#include "game/tournament/TournamentService.h"
#include "support/TempFolder.h"

namespace {

struct Drawn {
    std::string board;
    // The multipliers from the left edge to the right.
    std::vector<int> deal;
};

Drawn PlayFirstFrames(uint64_t seed) {
    testing_support::TempFolder folder;
    eng::Engine engine;
    pegfall::LocalPlatformDef def;
    def.dataFolder = folder.path;
    pegfall::LocalPlatform& platform = pegfall::LocalPlatform::Install(engine, def);
    pegfall::RegisterScenes(engine.scenes);
    platform.StartMatch(seed);
    engine.RunFrames(10, 1.0f / 60.0f);
    Drawn drawn;
    eng::Scene& scene = *engine.activeScene();
    if (auto* layout = scene.FindObjectOfType<pegfall::LevelLayoutManager>(); layout && layout->GetCurrentLayout())
        drawn.board = layout->GetCurrentLayout()->name;
    if (auto* buckets = scene.FindObjectOfType<pegfall::BucketManager>()) {
        std::vector<pegfall::Bucket*> row;
        for (const auto& bucket : buckets->GetBuckets())
            if (bucket) row.push_back(bucket.Get());
        std::sort(row.begin(), row.end(), [](const pegfall::Bucket* a, const pegfall::Bucket* b) {
            return a->transform().position().x < b->transform().position().x;
        });
        for (const pegfall::Bucket* bucket : row) drawn.deal.push_back(bucket->multiplier);
    }
    return drawn;
}

TEST(MatchDrawOrder, TheBoardDrawsFirstAndTheDealAfterIt) {
    const Drawn drawn = PlayFirstFrames(0x2A);
    // With the twenty authored boards; a board added or removed moves this pin.
    EXPECT_EQ(drawn.board, "Layout_12_Ferris Wheel");
    EXPECT_EQ(drawn.deal, (std::vector<int>{1, 6, 2, 10, 4}));

    // The same from the stream itself: the board's index is the first value,
    // the deal's swaps use the ones after it, from the right end down.
    const int boards = static_cast<int>(pegfall::LoadBoardTemplates(pegfall::DefaultBoardFolder()).size());
    eng::SharedRandom stream(0x2A);
    const int board = static_cast<int>(stream.Value() * static_cast<float>(boards));
    EXPECT_EQ(drawn.board.rfind("Layout_" + std::to_string(board) + "_", 0), 0u) << drawn.board;
    std::vector<int> deal = {1, 2, 4, 6, 10};
    for (int j = static_cast<int>(deal.size()); j > 1;) {
        const int r = pegfall::TournamentService::RangeFromValue(stream.Value(), 0, j);
        --j;
        std::swap(deal[static_cast<size_t>(j)], deal[static_cast<size_t>(r)]);
    }
    EXPECT_EQ(drawn.deal, deal);
}

}  // namespace
