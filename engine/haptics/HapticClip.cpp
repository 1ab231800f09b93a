/*
 * Checks pulse patterns before turning them into shared clips, finds the pulse that covers a given
 * time, and builds the standard set once. Tap goes through Create, so single pulses meet the same
 * checks. Durations are summed in order, so a pulse's start is the sum of those before it.
 */
#include "engine/haptics/HapticClip.h"

#include <cmath>

#include "engine/core/Log.h"

namespace eng {

HapticClipPtr HapticClip::Create(std::string name, std::vector<HapticPulse> pulses) {
    if (pulses.empty()) {
        Log::Error("The haptic clip {0} has no pulses", name);
        return nullptr;
    }
    for (size_t i = 0; i < pulses.size(); ++i) {
        HapticPulse& p = pulses[i];
        // Written as a negated range test so that a NaN duration, which fails both comparisons, is
        // refused too.
        if (!(p.duration > 0.0f && p.duration <= kMaxHapticPulse)) {
            Log::Error("Pulse {0} of the haptic clip {1} lasts {2} s; a pulse lasts more than 0 and at most {3} s", i,
                       name, p.duration, kMaxHapticPulse);
            return nullptr;
        }
        if (!(p.strength >= 0.0f && p.strength <= 1.0f)) {
            // NaN becomes 0, a pause; other values go to the nearer bound, so 1.4 plays at 1.
            const float clamped = std::isnan(p.strength) ? 0.0f : std::fmin(std::fmax(p.strength, 0.0f), 1.0f);
            Log::Warning("Pulse {0} of the haptic clip {1} has a strength of {2}; it plays at {3}", i, name, p.strength,
                         clamped);
            p.strength = clamped;
        }
    }
    return std::make_shared<const HapticClip>(std::move(name), std::move(pulses));
}

HapticClipPtr HapticClip::Tap(std::string name, float strength, float duration) {
    return Create(std::move(name), {{duration, strength}});
}

float HapticClip::length() const {
    float total = 0.0f;
    for (const HapticPulse& p : pulses_) total += p.duration;
    return total;
}

// A pulse covers its start but not its end: with pulses of 0.08 s each, 0.08 s already gives pulse
// 1.
int HapticClip::PulseAt(float seconds) const {
    if (seconds < 0.0f) return -1;
    float end = 0.0f;
    for (size_t i = 0; i < pulses_.size(); ++i) {
        end += pulses_[i].duration;
        if (seconds < end) return static_cast<int>(i);
    }
    return -1;
}

const HapticClipSet& HapticClipSet::Standard() {
    // Built on the first call and shared by later ones, so the clip pointers stay the same.
    static const HapticClipSet set = [] {
        HapticClipSet s;
        s.pegTap = HapticClip::Tap("PegTap", 0.35f, 0.015f);
        s.warningMinute = HapticClip::Create("WarningMinute", {{0.08f, 0.7f}, {0.08f, 0.0f}, {0.08f, 0.7f}});
        s.warningThirty = HapticClip::Create(
            "WarningThirty", {{0.07f, 0.9f}, {0.06f, 0.0f}, {0.07f, 0.9f}, {0.06f, 0.0f}, {0.07f, 0.9f}});
        s.uiClick = HapticClip::Tap("UIClick", 0.25f, 0.012f);
        s.scoreLine = HapticClip::Tap("ScoreLine", 0.5f, 0.03f);
        s.countUp = HapticClip::Create("CountUp", {{0.35f, 0.15f}, {0.35f, 0.25f}, {0.35f, 0.35f}, {0.35f, 0.45f}});
        return s;
    }();
    return set;
}

std::vector<HapticClipPtr> HapticClipSet::All() const {
    return {pegTap, warningMinute, warningThirty, uiClick, scoreLine, countUp};
}

}  // namespace eng
