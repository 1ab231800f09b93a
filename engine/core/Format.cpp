/*
 * Turns single values into text and substitutes them into a format string. Numbers go through
 * std::to_chars, which ignores the locale. FormatList then makes one pass from left to right,
 * copying plain characters and replacing placeholders with the finished strings. Inserted text is
 * not scanned again, so an argument that itself contains "{0}" appears literally.
 */
#include "engine/core/Format.h"

#include <charconv>
#include <cmath>

namespace eng {

namespace {
template <typename T>
std::string IntegerText(T value) {
    char buffer[32] = {};
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <typename T>
std::string FloatText(T value) {
    // Handled first because to_chars would write these as "nan" and "inf".
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64] = {};
    // Shortest form that reads back to the same value; fixed notation for the
    // range people read comfortably, scientific outside it.
    const T magnitude = std::fabs(value);
    // Zero needs its own test because it lies below the lower bound. The bounds also keep fixed
    // text within the buffer: 1e300 written out would take 301 digits, while 1e15 already becomes
    // "1e+15".
    const bool fixed = magnitude == 0 || (magnitude >= T(1e-5) && magnitude < T(1e15));
    auto result = fixed ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                        : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    // Negative zero takes the fixed branch and keeps its sign there.
    if (text == "-0") text = "0";
    return text;
}
}  // namespace

std::string FormatArg(int value) { return IntegerText(value); }
std::string FormatArg(long value) { return IntegerText(value); }
std::string FormatArg(long long value) { return IntegerText(value); }
std::string FormatArg(unsigned value) { return IntegerText(value); }
std::string FormatArg(unsigned long value) { return IntegerText(value); }
std::string FormatArg(unsigned long long value) { return IntegerText(value); }
std::string FormatArg(float value) { return FloatText(value); }
std::string FormatArg(double value) { return FloatText(value); }
std::string FormatArg(bool value) { return value ? "True" : "False"; }
std::string FormatArg(std::string_view value) { return std::string(value); }

std::string FormatList(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size() + 16);
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // Doubled braces are tested before placeholders, so "{{0}}" gives "{0}" whatever the
        // arguments are.
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') { out += '{'; i += 2; continue; }
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') { out += '}'; i += 2; continue; }
        if (c == '{') {
            const size_t close = format.find('}', i);
            if (close != std::string_view::npos) {
                const std::string_view inside = format.substr(i + 1, close - i - 1);
                size_t index = 0;
                auto parsed = std::from_chars(inside.data(), inside.data() + inside.size(), index);
                // The whole inside must be a plain index: "{}", "{-1}" and "{0:F2}" all fail. Then
                // only the opening brace is copied and scanning resumes right after it, so "{x{0}"
                // with the argument "7" gives "{x7".
                if (parsed.ec == std::errc() && parsed.ptr == inside.data() + inside.size() && index < args.size()) {
                    out += args[index];
                    i = close + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace eng
