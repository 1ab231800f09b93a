#pragma once
// The Penner easing curves. An ease maps the normalised time of one loop,
// 0 at its start and 1 at its end, to the normalised progress of the value.
// Every curve is exactly 0 at 0 and exactly 1 at 1, so a finished tween sits
// on its end value; Back and Elastic overshoot between the two.

#include <optional>
#include <string_view>

namespace eng {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// The ease a tween uses when it is given none.
constexpr Ease kDefaultEase = Ease::OutQuad;

// The overshoot of the Back curves.
constexpr float kBackOvershoot = 1.70158f;

// Progress of `ease` at normalised time t; t is clamped to [0, 1].
float EaseValue(Ease ease, float t);

// The ease's name as written in authored data ("OutQuad"), and back.
std::string_view EaseName(Ease ease);
std::optional<Ease> ParseEase(std::string_view name);

}  // namespace eng
