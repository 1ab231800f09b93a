#pragma once
// Player tokens: 32 bytes from the operating system's random source, written
// as 64 lowercase hexadecimal digits. The server keeps only their SHA-256.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pegserver {

constexpr size_t kTokenLength = 64;

// A fresh token; throws std::runtime_error when the system has no randomness.
std::string NewToken();
// 64-bit values from the same source (pool seeds, lease owners).
uint64_t RandomU64();
// The SHA-256 of the text, as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view text);
// A token as it may appear in a request: exactly 64 lowercase hex digits.
bool IsWellFormedToken(std::string_view token);
// The token of an "Authorization: Bearer <token>" header, when well formed.
std::optional<std::string> BearerToken(std::string_view header);

}  // namespace pegserver
