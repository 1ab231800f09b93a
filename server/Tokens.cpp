/*
 * Draws random bytes from the system for tokens and 64-bit values, and writes bytes as lowercase
 * hexadecimal digits. The checks on tokens look at their form alone, so a token that passes may
 * still belong to nobody.
 */
#include "server/Tokens.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <stdexcept>

#include <openssl/evp.h>

namespace pegserver {

namespace {

void FillRandom(unsigned char* out, size_t size) {
    // getrandom may return fewer bytes than asked for or be interrupted by a signal, so the loop
    // goes on from the bytes it already has.
    size_t filled = 0;
    while (filled < size) {
        const ssize_t got = getrandom(out + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the system's random source cannot be read");
        }
        filled += static_cast<size_t>(got);
    }
}

std::string Hex(const unsigned char* data, size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(size * 2, '0');
    for (size_t i = 0; i < size; ++i) {
        // The high half comes first: 0xAF becomes "af".
        text[2 * i] = digits[data[i] >> 4];
        text[2 * i + 1] = digits[data[i] & 0x0F];
    }
    return text;
}

}  // namespace

std::string NewToken() {
    // Two digits per byte: 32 bytes give the 64 characters.
    std::array<unsigned char, kTokenLength / 2> bytes{};
    FillRandom(bytes.data(), bytes.size());
    return Hex(bytes.data(), bytes.size());
}

uint64_t RandomU64() {
    std::array<unsigned char, 8> bytes{};
    FillRandom(bytes.data(), bytes.size());
    uint64_t value = 0;
    for (unsigned char b : bytes) value = (value << 8) | b;
    return value;
}

std::string Sha256Hex(std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // The buffer fits the longest digest; length tells how much was written, 32 bytes here.
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return Hex(digest.data(), length);
}

bool IsWellFormedToken(std::string_view token) {
    if (token.size() != kTokenLength) return false;
    for (char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::optional<std::string> BearerToken(std::string_view header) {
    constexpr std::string_view prefix = "Bearer ";
    // Exactly 7 + 64 = 71 characters, so an extra space or trailing text gives no token.
    if (header.size() != prefix.size() + kTokenLength || header.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view token = header.substr(prefix.size());
    if (!IsWellFormedToken(token)) return std::nullopt;
    return std::string(token);
}

}  // namespace pegserver
