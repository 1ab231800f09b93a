// Stored settings costs: a save of the game's keys (temporary file, flush,
// rename, folder flush) and a load, against a real file in a temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "Report.h"
#include "engine/storage/StoredSettings.h"

namespace {

using Clock = std::chrono::steady_clock;

// Owns a uniquely named temporary directory for one benchmark. Declare it before the settings that
// use it: locals are destroyed in reverse order, so the directory goes last.
struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pegfall-bench-XXXXXX").string();
        // mkdtemp overwrites the trailing X's in place, hence the mutable buffer; path is set only
        // when the directory was created.
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing a filesystem error, which would
        // end the program if it left this destructor.
        std::filesystem::remove_all(path, ignored);
    }
};

// The keys the game keeps.
void FillGameKeys(eng::StoredSettings& settings, int score) {
    settings.SetInt("TutolaunchCount", 1);
    settings.SetInt("BestScoreToday", score);
    settings.SetInt("BestScoreAllTime", score + 1000);
    settings.SetString("LastSavedDate", "12/23/2026 2:53:55\xE2\x80\xAFPM");
    settings.SetInt("haptic", 1);
    settings.SetFloat("MusicVolume", 0.8f);
    settings.SetFloat("SFXVolume", 0.6f);
}

double MicrosPerIteration(Clock::time_point start, const benchmark::State& state) {
    // Call this only after the loop has finished, when the iteration count is final: 2 ms over 4
    // iterations gives 500.
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / static_cast<double>(state.iterations());
}

void BM_Save(benchmark::State& state) {
    Folder folder;
    eng::StoredSettings settings(folder.path);
    int score = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        // The rising score changes two of the seven values, so successive saves differ. Setting
        // the keys is timed along with the save.
        FillGameKeys(settings, ++score);
        benchmark::DoNotOptimize(settings.Save());
    }
    bench::Report::Figure("storage.save_7_keys_flushed", MicrosPerIteration(start, state), "us");
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);

void BM_Load(benchmark::State& state) {
    Folder folder;
    {
        // This scope destroys the writer before the clock starts.
        eng::StoredSettings settings(folder.path);
        FillGameKeys(settings, 770);
        settings.Save();
    }
    const auto start = Clock::now();
    for (auto _ : state) {
        // A fresh object each pass keeps values held by an earlier one from answering;
        // construction, lookup and destruction are all timed.
        eng::StoredSettings settings(folder.path);
        benchmark::DoNotOptimize(settings.GetInt("BestScoreToday"));
    }
    bench::Report::Figure("storage.load_7_keys", MicrosPerIteration(start, state), "us");
}
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);

}  // namespace
