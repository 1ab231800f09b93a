#pragma once
// Submissions made to fail on purpose, so the game's retry path can be tried:
// by tests through LocalPlatformDef::faults or LocalPlatform::SetFaults, and
// by hand with the developer options
//   --fail-submissions K   the first K submissions fail
//   --fail-chance P        after those, each fails with chance P in [0, 1]
//   --fail-seed S          the seed of the chance draws (default 1)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pegfall {

struct SubmissionFaults {
    // The first failFirst submissions fail.
    int failFirst = 0;
    // After those, each submission fails with this chance in [0, 1], drawn
    // from a generator of its own seeded with seed (never the shared stream).
    float failChance = 0.0f;
    uint64_t seed = 1;

    // Whether option is one of the three above.
    static bool IsOption(std::string_view option);
    // Applies one option and its value; a sentence saying what is wrong with
    // the value, or nothing when it was applied.
    std::optional<std::string> Apply(std::string_view option, std::string_view value);
};

}  // namespace pegfall
