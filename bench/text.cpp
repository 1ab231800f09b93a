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

// Averages all the time since start, so loop bookkeeping and the destruction of each pass's
// strings count too.
double NanosPerIteration(Clock::time_point start, const benchmark::State& state) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(state.iterations());
}

void BM_NumberN0(benchmark::State& state) {
    // Looked up before the clock starts, so finding the culture is not part of the figure.
    const eng::Culture culture = eng::Culture::FindOrDefault("hi-IN");
    int value = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        std::string text = culture.FormatNumber(value);
        benchmark::DoNotOptimize(text.data());
        // Steps through values of one to seven digits, so the grouping varies. The remainder keeps
        // the value below ten million and clear of int overflow: 9,999,000 is followed by 6,919.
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
        // Whole minutes, then the seconds left over: 125 gives 2 and 5, written as 02:05.
        std::string text = eng::FormatCulture(culture, "{0:00}:{1:00}", seconds / 60, seconds % 60);
        benchmark::DoNotOptimize(text.data());
        // Wrapping at 6000 stops at 99:59, so the minutes never need a third digit.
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
    // The helper returns nanoseconds, so 2,500 is reported as 2.5 us for one write and one read
    // together.
    bench::Report::Figure("text.date_write_and_read_en_US", NanosPerIteration(start, state) / 1000.0, "us");
}
BENCHMARK(BM_DateRoundTrip);

// A stored date of ten million digits against a real one: the long text is
// refused before it reaches ICU (whose reader slows with the square of the
// length), so it costs no more than reading a real date.
void BM_HugeDateAgainstARealOne(benchmark::State& state) {
    const eng::Culture culture = eng::Culture::FindOrDefault("en-US");
    const std::string real = culture.FormatDateTime(eng::DateTime{2026, 12, 23, 14, 53, 55});
    // Built once outside the timed spans, so filling ten million characters is not charged to the
    // parser.
    const std::string huge(10'000'000, '7');
    Clock::duration realTime{};
    Clock::duration hugeTime{};
    for (auto _ : state) {
        // Both reads are timed in every pass, into separate totals, so a change in machine load
        // during the run tends to touch both sides of the ratio.
        auto begun = Clock::now();
        benchmark::DoNotOptimize(culture.ParseDateTime(real));
        realTime += Clock::now() - begun;
        begun = Clock::now();
        benchmark::DoNotOptimize(culture.ParseDateTime(huge));
        hugeTime += Clock::now() - begun;
    }
    const double iterations = static_cast<double>(state.iterations());
    bench::Report::Figure("text.date_read_10M_digits",
                          std::chrono::duration<double, std::micro>(hugeTime).count() / iterations, "us");
    // The iteration count cancels out, so the totals are divided directly. Converting to double
    // first matters: dividing the clock's integer durations would truncate, turning 0.4 into 0.
    bench::Report::Figure("text.date_read_10M_digits_over_real_date",
                          std::chrono::duration<double>(hugeTime).count() /
                              std::chrono::duration<double>(realTime).count(),
                          "x");
}
BENCHMARK(BM_HugeDateAgainstARealOne);

}  // namespace
