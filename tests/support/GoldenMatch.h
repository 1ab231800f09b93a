#pragma once
// The golden match: two aimed shots on seed 0x2A, then nothing until the
// clock runs out and the summary submits. Tests that play a whole match
// with its summary share it; its replay hash is held in tests/replay.

#include <cstdint>

namespace testing_support {

inline constexpr const char* kGoldenMatchScript =
    "pegfall-input 1\n"
    "frames 10 0.016666668\n"
    "frame 0.016666668\n"
    "touch down 0 270 480\n"
    "frame 0.016666668\n"
    "touch move 0 310 476\n"
    "frames 60 0.016666668\n"
    "frame 0.016666668\n"
    "touch up 0 310 476\n"
    "frames 400 0.016666668\n"
    "frame 0.016666668\n"
    "touch down 0 270 480\n"
    "frame 0.016666668\n"
    "touch move 0 180 476\n"
    "frames 60 0.016666668\n"
    "frame 0.016666668\n"
    "touch up 0 180 476\n"
    "frames 8000 0.016666668\n";

inline constexpr uint64_t kGoldenMatchSeed = 0x2A;

}  // namespace testing_support
