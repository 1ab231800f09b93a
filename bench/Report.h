#pragma once
// Figures a benchmark program reports, printed as `name: value unit` lines
// when the program ends (after Google Benchmark's own table and a marker
// line, kMarker), so scripts/bench can collect them whatever their names
// hold (spaces, commas, colons). A figure reported again replaces the
// earlier value: Google Benchmark reruns a benchmark while it settles on an
// iteration count, and the last run is the longest.

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace bench {

// The line before the figures.
inline constexpr const char* kMarker = "-- figures --";

class Report {
public:
    static void Figure(const std::string& name, double value, const std::string& unit) {
        Instance().figures_[name] = {value, unit};
    }

private:
    static Report& Instance() {
        static Report report;
        return report;
    }
    ~Report() {
        std::printf("%s\n", kMarker);
        for (const auto& [name, figure] : figures_) std::printf("%s: %.4g %s\n", name.c_str(), figure.first, figure.second.c_str());
        std::fflush(stdout);
    }
    std::map<std::string, std::pair<double, std::string>> figures_;
};

}  // namespace bench
