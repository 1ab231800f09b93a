#pragma once
// Composite formatting with {0}, {1} ... placeholders, in the invariant form:
// integers in plain decimal, floats in their shortest round-trip decimal form
// ("0.74", "12.5", "3"). Log lines use this, so they never depend on the
// machine's locale; texts shown to the player go through eng::Culture instead.

#include <string>
#include <string_view>
#include <vector>
#include <concepts>

namespace eng {

// One argument rendered as invariant text.
std::string FormatArg(int value);
std::string FormatArg(long value);
std::string FormatArg(long long value);
std::string FormatArg(unsigned value);
std::string FormatArg(unsigned long value);
std::string FormatArg(unsigned long long value);
std::string FormatArg(float value);
std::string FormatArg(double value);
std::string FormatArg(bool value);
std::string FormatArg(std::string_view value);
inline std::string FormatArg(const std::string& value) { return std::string(value); }
inline std::string FormatArg(const char* value) { return value ? std::string(value) : std::string(); }

// Replaces {N} with args[N]. "{{" and "}}" are literal braces. A placeholder
// with no matching argument is kept as written, so a wrong format is visible
// rather than fatal.
std::string FormatList(std::string_view format, const std::vector<std::string>& args);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
    return FormatList(format, std::vector<std::string>{FormatArg(args)...});
}

}  // namespace eng
