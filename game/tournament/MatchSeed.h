#pragma once
// Match seeds as players see and type them: 16 hexadecimal digits, upper case
// ("00000000075BCD15"). Two people who type the same seed play the same board
// and the same multiplier deals.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pegfall {

struct MatchSeed {
    // The seed as 16 upper-case hexadecimal digits.
    static std::string Format(uint64_t seed);

    // Reads a typed seed: surrounding spaces are ignored, an optional "0x"
    // prefix is accepted, then 1 to 16 hexadecimal digits in either case.
    // Anything else gives nothing and, through `problem`, a sentence saying why.
    static std::optional<uint64_t> Parse(std::string_view text, std::string* problem = nullptr);

    // A fresh seed that no other match is likely to have drawn: the operating
    // system's entropy mixed with the wall clock. Only the lobby calls this; the
    // game itself never reads the wall clock.
    static uint64_t Fresh();
};

}  // namespace pegfall
