/*
 * Converts 64-bit match seeds to and from hexadecimal text and draws new ones. Parse reads back
 * whatever Format writes, and shorter text too: "2a" and "000000000000002A" both give 42. No state
 * is kept between calls.
 */
#include "game/tournament/MatchSeed.h"

#include <chrono>
#include <random>

namespace pegfall {

namespace {
constexpr int kDigits = 16;
constexpr const char* kHex = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The 64-bit finaliser of SplitMix64: spreads every input bit over the output.
uint64_t Mix(uint64_t value) {
    value += 0x9E3779B97F4A7C15ULL;
    value = (value ^ (value >> 30u)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27u)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31u);
}
}  // namespace

std::string MatchSeed::Format(uint64_t seed) {
    std::string text(kDigits, '0');
    for (int i = kDigits - 1; i >= 0; --i) {
        // The lowest four bits are the rightmost digit, so the text fills from its end: 0x2A puts
        // A at index 15, then 2 at 14.
        text[static_cast<size_t>(i)] = kHex[seed & 0xFu];
        seed >>= 4u;
    }
    return text;
}

std::optional<uint64_t> MatchSeed::Parse(std::string_view text, std::string* problem) {
    auto fail = [&](const char* why) -> std::optional<uint64_t> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    // Dropped before the length check, so "0x" with 16 digits still fits, while "0x" alone counts
    // as empty.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty()) return fail("Type a seed of 1 to 16 hexadecimal digits (0-9, A-F).");
    if (text.size() > kDigits) return fail("A seed has at most 16 hexadecimal digits.");
    uint64_t seed = 0;
    for (char c : text) {
        const int digit = HexValue(c);
        if (digit < 0) return fail("A seed holds only the hexadecimal digits 0-9 and A-F.");
        // At most 16 digits of four bits each, so no bit is shifted out.
        seed = (seed << 4u) | static_cast<uint64_t>(digit);
    }
    // A reused string keeps no message from an earlier failure.
    if (problem) problem->clear();
    return seed;
}

uint64_t MatchSeed::Fresh() {
    std::random_device device;
    const uint64_t entropy = (static_cast<uint64_t>(device()) << 32u) ^ device();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const uint64_t clock = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    // Mix is one-to-one, so with equal entropy, different clock readings still give different
    // seeds.
    return Mix(entropy ^ Mix(clock));
}

}  // namespace pegfall
