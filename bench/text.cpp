// Culture formatting costs: the count-up's "N0" written every frame, the
// clock's "{0:00}:{1:00}", and a stored date written and read back.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Report.h"
#include "engine/text/Culture.h"
#include "engine/text/CultureFormat.h"

namespace {

using Clock = std::chrono::steady_clock;

double NanosPerIteration(Clock::time_point start, const benchmark::State& state) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(state.iterations());
}

void BM_NumberN0(benchmark::State& state) {
    const eng::Culture culture = eng::Culture::FindOrDefault("hi-IN");
    int value = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        std::string text = culture.FormatNumber(value);
        benchmark::DoNotOptimize(text.data());
        value = (value + 7919) % 10000000;
    }
    bench::Report::Figure("text.n0_integer_hi_IN", NanosPerIteration(start, state), "ns");
}
BENCHMARK(BM_NumberN0);

void BM_ClockText(benchmark::State& state) {
    const eng::Culture culture = eng::Culture::FindOrDefault("de-DE");
    int seconds = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        std::string text = eng::FormatCulture(culture, "{0:00}:{1:00}", seconds / 60, seconds % 60);
        benchmark::DoNotOptimize(text.data());
        seconds = (seconds + 1) % 6000;
    }
    bench::Report::Figure("text.clock_00_00_de_DE", NanosPerIteration(start, state), "ns");
}
BENCHMARK(BM_ClockText);

void BM_DateRoundTrip(benchmark::State& state) {
    const eng::Culture culture = eng::Culture::FindOrDefault("en-US");
    eng::DateTime moment{2026, 12, 23, 14, 53, 55};
    const auto start = Clock::now();
    for (auto _ : state) {
        const std::string text = culture.FormatDateTime(moment);
        const std::optional<eng::DateTime> back = culture.ParseDateTime(text);
        benchmark::DoNotOptimize(back);
    }
    bench::Report::Figure("text.date_write_and_read_en_US", NanosPerIteration(start, state) / 1000.0, "us");
}
BENCHMARK(BM_DateRoundTrip);

}  // namespace
