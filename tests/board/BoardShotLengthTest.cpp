// No board lets a ball crawl: every authored board is played alone (a folder
// holding only it) by the random bot for whole matches, and over its shots
// the 99th percentile of the time a ball stays in play is at most 6 s and no
// shot takes more than 10 s. A ball that creeps down a narrow gap, rides a
// moving piece or rolls along a flat row shows here as a long shot.
//
// These are seeds 1 to kMatches of the full measurement (scripts/shot-lengths,
// 1000 matches a board), whose figures the README gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/GameScripts/BoardTemplate.h"
#include "game/replay/ShotLengths.h"
#include "game/replay/Simulation.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

namespace {

constexpr int kMatches = 50;
constexpr float kMostP99 = 6.0f;
constexpr float kLongestAllowed = 10.0f;

TEST(BoardShotLengths, NoBoardLetsABallCrawl) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(pegfall::DefaultBoardFolder()))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 20u);
    eng::Log::SetStderrEnabled(false);
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        testing_support::TempFolder folder;
        std::filesystem::copy_file(file, folder.path / file.filename());
        testing_support::ScopedEnvironment environment;
        environment.Set("PEGFALL_BOARD_DIR", folder.path.string());

        pegfall::ShotLengths lengths;
        std::string board;
        for (int m = 1; m <= kMatches; ++m) {
            const pegfall::SimulationResult r = pegfall::Simulate({.seed = static_cast<uint64_t>(m)});
            ASSERT_TRUE(r.ended) << "seed " << m;
            EXPECT_TRUE(r.violations.empty()) << "seed " << m << ": " << r.violations.front();
            // Every shot but one still in play when the match ended has its length.
            EXPECT_GE(static_cast<int>(r.shotSeconds.size()), r.shots - 1) << "seed " << m;
            lengths.Add(r.shotSeconds);
            board = r.board;
        }
        std::printf("%s: %zu shots, median %.2f s, 99th percentile %.2f s, longest %.2f s, %.2f %% over 5 s\n",
                    board.c_str(), lengths.count(), lengths.Percentile(50), lengths.Percentile(99),
                    lengths.Longest(), lengths.ShareOver(5.0f) * 100.0);
        EXPECT_GT(lengths.count(), static_cast<size_t>(kMatches));
        EXPECT_LE(lengths.Percentile(99), kMostP99) << board;
        EXPECT_LE(lengths.Longest(), kLongestAllowed) << board;
    }
    eng::Log::SetStderrEnabled(true);
}

}  // namespace
