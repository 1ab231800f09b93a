/*
 * Turns a hash into fixed-width text, filled from the last digit back: 255 gives 00000000000000ff.
 */
#include "engine/core/StateHash.h"

namespace eng {

std::string StateHash::ToHex(uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i) {
        text[static_cast<size_t>(i)] = kDigits[value & 0xFu];
        value >>= 4;
    }
    return text;
}

}  // namespace eng
