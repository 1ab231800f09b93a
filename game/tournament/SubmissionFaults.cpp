/*
 * Turns option text into fault settings. Each branch of Apply parses its value, checks the range
 * and only then stores it, so a refused value leaves the earlier setting as it was. A new option
 * has to be added to both IsOption and Apply.
 */
#include "game/tournament/SubmissionFaults.h"

#include <charconv>
#include <cmath>

namespace pegfall {

namespace {
template <typename T>
std::optional<T> Whole(std::string_view text) {
    T value{};
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    // from_chars stops at the first character that does not fit, so "12x" parses as 12 and is
    // refused only because end falls short of last.
    if (text.empty() || error != std::errc() || end != last) return std::nullopt;
    return value;
}
}  // namespace

bool SubmissionFaults::IsOption(std::string_view option) {
    return option == "--fail-submissions" || option == "--fail-chance" || option == "--fail-seed";
}

std::optional<std::string> SubmissionFaults::Apply(std::string_view option, std::string_view value) {
    const std::string shown(value);
    if (option == "--fail-submissions") {
        std::optional<int> count = Whole<int>(value);
        if (!count || *count < 0) return "--fail-submissions needs a whole number of 0 or more, not '" + shown + "'";
        failFirst = *count;
        return std::nullopt;
    }
    if (option == "--fail-chance") {
        std::optional<float> chance = Whole<float>(value);
        // Written as a negated range so that "nan", which from_chars accepts for a float, is
        // refused too.
        if (!chance || !(*chance >= 0.0f && *chance <= 1.0f))
            return "--fail-chance needs a number from 0 to 1, not '" + shown + "'";
        failChance = *chance;
        return std::nullopt;
    }
    if (option == "--fail-seed") {
        std::optional<uint64_t> number = Whole<uint64_t>(value);
        if (!number) return "--fail-seed needs a whole number of 0 or more, not '" + shown + "'";
        seed = *number;
        return std::nullopt;
    }
    std::string problem(option);
    problem += " is not a submission fault option";
    return problem;
}

}  // namespace pegfall
