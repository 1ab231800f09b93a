#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/StateHash.h"

using namespace eng;

namespace {

// FNV-1a over the value's 8 little-endian bytes, one byte at a time: the
// hash's definition, which every stored match hash and replay was made with.
uint64_t ByteByByte(uint64_t state, uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        state ^= (v >> (8 * i)) & 0xFFu;
        state *= StateHash::kPrime;
    }
    return state;
}

// Integers of every width of set bytes (zero bytes inside and above), the
// extremes, and floats and doubles by their bits (signed zeros, NaNs,
// infinities, denormals) hash as the byte-by-byte definition does, from the
// offset basis and chained after one another.
TEST(StateHashTest, EveryValueHashesAsItsEightBytesOneByOne) {
    std::vector<uint64_t> values = {0, 1, 0xFF, 0x100, 0x1234, 0xFF00, 0x10000, 0x00FF00FF, 0x80000000u,
                                    0xFFFFFFFFu, 0x100000000ull, 0x0100000000000000ull, 0x8000000000000000ull,
                                    0xFFFFFFFFFFFFFFFFull, 0x00FF000000000001ull};
    for (float f : {0.0f, -0.0f, 1.0f / 60.0f, 270.5f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()})
        values.push_back(std::bit_cast<uint32_t>(f));
    for (double d : {0.0, -0.0, 1.0 / 3.0, 1e300, std::numeric_limits<double>::denorm_min()})
        values.push_back(std::bit_cast<uint64_t>(d));

    uint64_t chained = StateHash::kOffsetBasis;
    StateHash all;
    for (uint64_t v : values) {
        EXPECT_EQ(StateHash().Add(v).value(), ByteByByte(StateHash::kOffsetBasis, v)) << std::hex << v;
        chained = ByteByByte(chained, v);
        all.Add(v);
    }
    EXPECT_EQ(all.value(), chained);

    // The typed adds are the same 8 bytes: a float's bits widened, a negative
    // int sign-extended, a bool as 0 or 1.
    EXPECT_EQ(StateHash().Add(-0.0f).value(), ByteByByte(StateHash::kOffsetBasis, 0x80000000u));
    EXPECT_EQ(StateHash().Add(-2).value(), ByteByByte(StateHash::kOffsetBasis, static_cast<uint64_t>(int64_t{-2})));
    EXPECT_EQ(StateHash().Add(true).value(), ByteByByte(StateHash::kOffsetBasis, 1));
    EXPECT_EQ(StateHash().Add(2.5).value(), ByteByByte(StateHash::kOffsetBasis, std::bit_cast<uint64_t>(2.5)));
}

// Known values of the hash, fixed: a change of its arithmetic would change
// every stored hash.
TEST(StateHashTest, KnownValuesStayPut) {
    // FNV-1a 64 of no bytes and of the byte 'a'.
    EXPECT_EQ(StateHash().value(), 0xcbf29ce484222325ull);
    EXPECT_EQ(StateHash().AddBytes("a", 1).value(), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(StateHash().Add(std::string("board-3")).Hex(),
              StateHash().Add(uint64_t{7}).AddBytes("board-3", 7).Hex());
}

}  // namespace
