/*
 * Works out figures from the collected shot lengths on request; with no shots they are all 0, so
 * ToJson needs no special case.
 */
#include "game/replay/ShotLengths.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace pegfall {

float ShotLengths::Percentile(double p) const {
    if (seconds_.empty()) return 0.0f;
    std::vector<float> sorted = seconds_;
    // Nearest rank: the smallest length that at least p % of the shots do not exceed.
    const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size()));
    // Ranks count from 1: the median of 5 shots has rank ceil(2.5) = 3, index 2. For p = 0 the
    // rank 0 is raised to 1, giving the shortest shot.
    const size_t index = static_cast<size_t>(std::max(rank, 1.0)) - 1;
    // Puts only the wanted element in its sorted place, reordering the copy and not seconds_.
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(index), sorted.end());
    return sorted[index];
}

float ShotLengths::Longest() const {
    return seconds_.empty() ? 0.0f : *std::max_element(seconds_.begin(), seconds_.end());
}

double ShotLengths::ShareOver(float seconds) const {
    if (seconds_.empty()) return 0.0;
    const auto over = std::count_if(seconds_.begin(), seconds_.end(), [seconds](float s) { return s > seconds; });
    return static_cast<double>(over) / static_cast<double>(seconds_.size());
}

std::string ShotLengths::ToJson() const {
    // Milliseconds are as fine as a 1/60 s frame can tell.
    const auto ms = [](double value) { return std::round(value * 1000.0) / 1000.0; };
    nlohmann::ordered_json j;
    j["shots"] = count();
    j["medianSeconds"] = ms(Percentile(50.0));
    j["p99Seconds"] = ms(Percentile(99.0));
    j["longestSeconds"] = ms(Longest());
    j["shareOver5s"] = std::round(ShareOver(5.0f) * 100000.0) / 100000.0;
    return j.dump();
}

}  // namespace pegfall
