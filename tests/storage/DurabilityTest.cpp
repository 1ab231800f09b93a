// A writer process killed at random moments while it saves over and over:
// the file must always load, complete, as one of the contents it wrote.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/StoredSettings.h"
#include "storage/TempFolder.h"

namespace {

using eng::StoredSettings;

// The text of generation n; its length changes from one generation to the
// next, so a file cut short or mixed from two writes cannot pass for whole.
std::string Payload(int generation) {
    const size_t length = static_cast<size_t>(generation % 13) * 400 + 1;
    return std::string(length, static_cast<char>('a' + generation % 26)) + std::to_string(generation);
}

// Writes generation n: every value follows from n, and one key comes and goes.
void WriteGeneration(StoredSettings& settings, int generation) {
    settings.SetInt("generation", generation);
    settings.SetFloat("half", static_cast<float>(generation) * 0.5f);
    settings.SetString("payload", Payload(generation));
    if (generation % 2 == 1) {
        settings.SetInt("odd", generation);
    } else {
        settings.DeleteKey("odd");
    }
}

// Loads the store and checks it holds exactly one whole generation; returns it
// (−1 for a store no save has reached yet).
int CheckWholeGeneration(const std::filesystem::path& folder) {
    eng::ScopedLogCapture capture;
    StoredSettings settings(folder);
    EXPECT_TRUE(capture->lines.empty()) << capture->lines.front().text;
    const int generation = settings.GetInt("generation", -1);
    if (generation < 0) {
        EXPECT_FALSE(settings.HasKey("payload"));
        return generation;
    }
    EXPECT_EQ(settings.GetFloat("half", -1.0f), static_cast<float>(generation) * 0.5f);
    EXPECT_EQ(settings.GetString("payload"), Payload(generation));
    EXPECT_EQ(settings.HasKey("odd"), generation % 2 == 1);
    if (generation % 2 == 1) {
        EXPECT_EQ(settings.GetInt("odd"), generation);
    }
    return generation;
}

// The writer: continues from what it finds, saving each new generation.
[[noreturn]] void RunWriter(const std::filesystem::path& folder) {
    eng::Log::SetStderrEnabled(false);
    StoredSettings settings(folder);
    int generation = settings.GetInt("generation", -1);
    for (int i = 0; i < 1000; ++i) {
        WriteGeneration(settings, ++generation);
        settings.Save();
    }
    _exit(0);
}

TEST(StoredSettingsDurability, AKilledWriterLeavesTheOldOrTheNewContent) {
    storage_test::TempFolder folder;
    const std::filesystem::path temporary = folder.path / (std::string(StoredSettings::defaultFileName) + ".tmp");
    // Our own portable generator, seeded, so a failing run repeats exactly.
    eng::Random timing(20261223);
    const int rounds = 200;
    int lastGeneration = -1;
    int killsMidSave = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) RunWriter(folder.path);

        usleep(static_cast<useconds_t>(timing.Range(0, 6000)));
        kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);

        if (std::filesystem::exists(temporary)) ++killsMidSave;
        const int generation = CheckWholeGeneration(folder.path);
        if (::testing::Test::HasFailure()) return;
        // A finished rename is never undone: the generations only go forward.
        EXPECT_GE(generation, lastGeneration);
        lastGeneration = generation;
    }
    // The test means something only if saves happened and kills hit them.
    EXPECT_GT(lastGeneration, rounds);
    EXPECT_GT(killsMidSave, 0);
    std::printf("saves reached: %d, kills during a save: %d of %d\n", lastGeneration + 1, killsMidSave, rounds);
}

}  // namespace
