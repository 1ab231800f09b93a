// A writer process killed at random moments while it saves over and over:
// the file must always load, complete, as one of the contents it wrote.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/StoredSettings.h"
#include "support/TempFolder.h"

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

// The writer: continues from what it finds, saving each new generation, and
// reports every save that returned on `done` (one int each; a pipe write this
// small is atomic).
[[noreturn]] void RunWriter(const std::filesystem::path& folder, int done) {
    eng::Log::SetStderrEnabled(false);
    StoredSettings settings(folder);
    int generation = settings.GetInt("generation", -1);
    for (int i = 0; i < 100000; ++i) {
        WriteGeneration(settings, ++generation);
        if (settings.Save()) {
            if (::write(done, &generation, sizeof generation) != static_cast<ssize_t>(sizeof generation)) _exit(3);
        }
    }
    _exit(0);
}

// The last generation the writer reported saved, or `fallback` when none.
int LastReported(int pipe, int fallback) {
    int last = fallback;
    int generation = 0;
    while (::read(pipe, &generation, sizeof generation) == static_cast<ssize_t>(sizeof generation)) last = generation;
    return last;
}

int64_t MicrosSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

TEST(StoredSettingsDurability, AKilledWriterLeavesTheOldOrTheNewContent) {
    testing_support::TempFolder folder;
    const std::filesystem::path temporary = folder.path / (std::string(StoredSettings::defaultFileName) + ".tmp");
    // Our own portable generator, seeded, so the kill moments repeat.
    eng::Random timing(20261223);

    // Enough saves, and enough kills that land inside one, whatever the speed
    // of the disk: the kill window follows the measured time of a save.
    const int wantedSaves = 400;
    const int wantedKillsMidSave = 50;
    const int maxRounds = 3000;
    const auto started = std::chrono::steady_clock::now();
    const int64_t timeBudgetMicros = 120 * 1000 * 1000;

    int onDisk = -1;
    int saves = 0;
    int killsMidSave = 0;
    int64_t writerMicros = 0;
    int round = 0;
    for (; round < maxRounds; ++round) {
        if (saves >= wantedSaves && killsMidSave >= wantedKillsMidSave) break;
        if (MicrosSince(started) > timeBudgetMicros) break;
        SCOPED_TRACE("round " + std::to_string(round));
        int done[2] = {-1, -1};
        ASSERT_EQ(::pipe(done), 0);
        const auto forked = std::chrono::steady_clock::now();
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            ::close(done[0]);
            RunWriter(folder.path, done[1]);
        }
        ::close(done[1]);

        // A window of a few saves, so kills fall before, between and inside them.
        const int64_t perSave = saves > 0 ? writerMicros / saves : 2000;
        const int window = static_cast<int>(std::clamp<int64_t>(perSave * 6, 1000, 500000));
        usleep(static_cast<useconds_t>(timing.Range(0, window)));
        kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        writerMicros += MicrosSince(forked);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;

        const int reported = LastReported(done[0], onDisk);
        ::close(done[0]);
        saves += reported - onDisk;
        if (std::filesystem::exists(temporary)) ++killsMidSave;

        // Old content: the last save that returned. New content: the one it
        // was making, whose rename landed just before the kill.
        const int generation = CheckWholeGeneration(folder.path);
        if (::testing::Test::HasFailure()) return;
        EXPECT_TRUE(generation == reported || generation == reported + 1)
            << "loaded generation " << generation << " after the writer reported " << reported;
        onDisk = generation;
    }
    // The test means something only if saves happened and kills hit them.
    EXPECT_GE(saves, wantedSaves);
    EXPECT_GE(killsMidSave, wantedKillsMidSave);
    std::printf("rounds: %d, saves: %d, kills during a save: %d, mean save: %lld us\n", round, saves, killsMidSave,
                static_cast<long long>(saves > 0 ? writerMicros / saves : 0));
}

}  // namespace
