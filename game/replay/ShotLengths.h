#pragma once
// How long shots take: the game time from a shot leaving the cannon to the
// cannon being ready again (the ball caught, dropped out or rescued), and the
// figures boards are tuned by. A ball that crawls down a narrow gap or rolls
// along a flat row shows here as a long shot.

#include <cstddef>
#include <string>
#include <vector>

namespace pegfall {

class ShotLengths {
public:
    void Add(float seconds) { seconds_.push_back(seconds); }
    void Add(const std::vector<float>& seconds) { seconds_.insert(seconds_.end(), seconds.begin(), seconds.end()); }

    size_t count() const { return seconds_.size(); }
    // The nearest-rank percentile (p from 0 to 100) of the shots; 0 with none.
    float Percentile(double p) const;
    float Longest() const;
    // The share of shots (0 to 1) longer than `seconds`.
    double ShareOver(float seconds) const;
    // One JSON object with the count, the median, the 99th percentile, the
    // longest shot and the share of shots over 5 s.
    std::string ToJson() const;

private:
    std::vector<float> seconds_;
};

}  // namespace pegfall
