// Clip samples: large ones get a shared mapping of their own (a process
// forked later holds them without a copy of their page tables), small ones
// stay on the heap; either way they read back as made, in this process and
// in one forked after them.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "engine/audio/SharedSamples.h"
#include "engine/audio/SynthClips.h"

namespace {

using eng::SharedSamples;

std::vector<float> Ramp(size_t count) {
    std::vector<float> v(count);
    for (size_t i = 0; i < count; ++i) v[i] = static_cast<float>(i % 1000) / 1000.0f - 0.5f;
    return v;
}

TEST(SharedSamples, LargeSamplesAreMappedSharedAndReadTheSameHereAndInAForkedProcess) {
    constexpr size_t kMappedFloats = SharedSamples::kMappedFrom / sizeof(float);
    struct Case {
        size_t count;
        bool mapped;
    };
    for (const Case c : {Case{0, false}, Case{16, false}, Case{kMappedFloats - 1, false}, Case{kMappedFloats, true},
                         Case{3 << 20, true}}) {
        SCOPED_TRACE(c.count);
        const std::vector<float> made = Ramp(c.count);
        SharedSamples samples(made);
        EXPECT_EQ(samples.mapped(), c.mapped);
        ASSERT_EQ(samples.size(), c.count);
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), made.begin(), made.end()));

        // A move hands the samples over whole and leaves nothing behind.
        SharedSamples moved(std::move(samples));
        EXPECT_EQ(samples.size(), 0u);
        EXPECT_EQ(moved.size(), c.count);
        EXPECT_EQ(moved.mapped(), c.mapped);

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(std::equal(moved.begin(), moved.end(), made.begin(), made.end()) ? 0 : 1);
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

TEST(SharedSamples, SilenceToWriteIsZeroedAtEverySize) {
    for (const size_t count : {size_t{8}, size_t{1} << 20}) {
        SharedSamples samples(count);
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; }));
        std::iota(samples.Writable().begin(), samples.Writable().end(), 0.0f);
        EXPECT_EQ(samples[count - 1], static_cast<float>(count - 1));
    }
}

}  // namespace
