#pragma once
// Composite formatting for texts shown to the player, in a culture:
//
//   FormatCulture("{0:N0}", 12345)             en-US "12,345", de-DE "12.345"
//   FormatCulture("{0:F0}%", 74.5f)            "75%"
//   FormatCulture("{0:00}:{1:00}", 2, 5)       "02:05"
//   FormatCulture(culture, "{0}", moment)      the general date-and-time form
//
// A placeholder is {index[,width][:form]}. Forms: N<d>, F<d>, D<d>, a run of
// zeros ("00"), G or none (integers plainly, floats in their shortest digits,
// texts as they are, moments in the general date-and-time form). A width pads
// with spaces, on the left when positive and on the right when negative.
// "{{" and "}}" are literal braces. A placeholder that names no argument, or a
// form the argument has not, is kept as written, so a wrong text shows up on
// screen instead of failing. Without a culture argument the current culture
// is used. Log lines use eng::Format instead, which never follows a culture.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/text/Culture.h"
#include "engine/text/DateTime.h"

namespace eng {

// One argument of FormatCulture: an integer, a float, a double, a text or a
// moment.
class CultureArg {
public:
    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    CultureArg(T value) : value(static_cast<long long>(value)) {}
    CultureArg(float value) : value(value) {}
    CultureArg(double value) : value(value) {}
    CultureArg(std::string_view text) : value(std::string(text)) {}
    CultureArg(const std::string& text) : value(text) {}
    CultureArg(const char* text) : value(std::string(text ? text : "")) {}
    CultureArg(const DateTime& moment) : value(moment) {}

    using Value = std::variant<long long, float, double, std::string, DateTime>;
    const Value& Get() const { return value; }

private:
    Value value;
};

// One argument in one form ("N0", "00", "" ...); nothing when the form does
// not apply to it.
std::optional<std::string> FormatCultureArg(const Culture& culture, const CultureArg& arg, std::string_view form);

std::string FormatCultureList(const Culture& culture, std::string_view format, std::span<const CultureArg> args);
// The same text written over `out`, whose storage is kept: a label formatted
// again into its own text costs no allocation once it has held a text as long.
void FormatCultureListInto(std::string& out, const Culture& culture, std::string_view format,
                           std::span<const CultureArg> args);

// The arguments stay on the stack: a label updated in play formats without
// a list on the heap.
template <typename... Args>
std::string FormatCulture(const Culture& culture, std::string_view format, const Args&... args) {
    const std::array<CultureArg, sizeof...(Args)> list{CultureArg(args)...};
    return FormatCultureList(culture, format, list);
}

template <typename... Args>
std::string FormatCulture(std::string_view format, const Args&... args) {
    return FormatCulture(Culture::Current(), format, args...);
}

template <typename... Args>
void FormatCultureInto(std::string& out, std::string_view format, const Args&... args) {
    const std::array<CultureArg, sizeof...(Args)> list{CultureArg(args)...};
    FormatCultureListInto(out, Culture::Current(), format, list);
}

}  // namespace eng
