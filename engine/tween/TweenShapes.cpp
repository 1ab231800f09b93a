/*
 * Builds two ready-made animations from TweenRunner tweens. The pop-up checks its accessors,
 * activates the element, lowers it, then chains a rise, a pause and a shrink into one sequence;
 * the count-up is a single integer tween whose setter formats and writes text. The callbacks run
 * on after the call returns, so they hold copies of what they need.
 */
#include "engine/tween/TweenShapes.h"

#include "engine/core/Log.h"
#include "engine/text/CultureFormat.h"

namespace eng {

Sequence PopUp(TweenRunner& runner, const PopUpTarget& element, std::function<void()> onComplete,
               const PopUpDef& def) {
    const bool complete = element.getAnchoredPosition && element.setAnchoredPosition && element.getScale &&
                          element.setScale;
    if (!complete) {
        Log::Error("PopUp refused: the element needs position and scale getters and setters");
        return {};
    }
    if (element.life && element.life->expired()) return {};
    if (element.activate) element.activate();
    // Read after activate, which may itself place the element, and before the drop, because the
    // rise must end at this height: with y at 100 and a drop of 250 it starts at -150 and returns
    // to 100.
    const Vec2 rest = element.getAnchoredPosition();
    element.setAnchoredPosition(Vec2{rest.x, rest.y - def.drop});

    // The rise moves y alone, so a change of x meanwhile is kept.
    auto getPosition = element.getAnchoredPosition;
    auto setPosition = element.setAnchoredPosition;
    TweenHandle rise = runner.To<float>([getPosition] { return getPosition().y; },
                                        [getPosition, setPosition](float y) { setPosition(Vec2{getPosition().x, y}); },
                                        rest.y, def.riseDuration);
    TweenHandle shrink = runner.To<Vec3>(element.getScale, element.setScale, Vec3{0, 0, 0}, def.shrinkDuration);
    Sequence sequence = runner.CreateSequence();
    // The cast gives the list one element type, so both tweens and their sequence get the same
    // target and life.
    for (TweenHandle tween : {rise, static_cast<TweenHandle>(sequence), shrink}) {
        tween.SetTarget(element.target);
        if (element.life) tween.SetLink(*element.life);
    }
    rise.SetEase(def.riseEase);
    shrink.SetEase(def.shrinkEase);
    sequence.Append(rise).AppendInterval(def.hold).Append(shrink).OnComplete(std::move(onComplete));
    return sequence;
}

TweenHandle CountUp(TweenRunner& runner, int endValue, float duration,
                    std::function<void(const std::string&)> writeText, const CountUpDef& def) {
    if (!writeText) {
        Log::Error("CountUp refused: it needs a text to write to");
        return {};
    }
    // The count always starts from 0, whatever the label shows now.
    return runner
        .To<int>([] { return 0; },
                 [write = std::move(writeText), format = def.format](int value) {
                     // The lambda owns its format because def may be a default temporary that is
                     // gone once CountUp returns.
                     write(FormatCulture(format, value));
                 },
                 endValue, duration)
        .SetEase(def.ease);
}

}  // namespace eng
