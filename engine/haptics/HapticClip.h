#pragma once
// A haptic clip: a short pattern of pulses, each a duration and a strength
// in [0, 1]; a strength of 0 is a pause between pulses. Clips are immutable
// and shared (HapticClipPtr).

#include <memory>
#include <string>
#include <vector>

namespace eng {

struct HapticPulse {
    // Seconds, in (0, kMaxHapticPulse].
    float duration = 0.02f;
    // 0 (a pause) to 1 (the strongest the device gives).
    float strength = 1.0f;
};

constexpr float kMaxHapticPulse = 5.0f;

class HapticClip;
using HapticClipPtr = std::shared_ptr<const HapticClip>;

class HapticClip {
public:
    // Makes a clip, or logs an error and returns nullptr for an empty
    // pattern or a duration that is not in (0, 5] s. Strengths outside
    // [0, 1] are clamped with a warning.
    static HapticClipPtr Create(std::string name, std::vector<HapticPulse> pulses);
    // One pulse.
    static HapticClipPtr Tap(std::string name, float strength, float duration);

    const std::string& name() const { return name_; }
    const std::vector<HapticPulse>& pulses() const { return pulses_; }
    // Seconds from the first pulse's start to the last one's end.
    float length() const;
    // The pulse playing `seconds` after the start, or -1 past the end.
    int PulseAt(float seconds) const;

    HapticClip(std::string name, std::vector<HapticPulse> pulses) : name_(std::move(name)), pulses_(std::move(pulses)) {}

private:
    std::string name_;
    std::vector<HapticPulse> pulses_;
};

// The game's pulse patterns, made in code like its sounds.
struct HapticClipSet {
    HapticClipPtr pegTap;         // "PegTap": a light tick on a peg hit
    HapticClipPtr warningMinute;  // "WarningMinute": two pulses
    HapticClipPtr warningThirty;  // "WarningThirty": three stronger pulses
    HapticClipPtr uiClick;        // "UIClick"
    HapticClipPtr scoreLine;      // "ScoreLine": a score line or the final pop
    HapticClipPtr countUp;        // "CountUp": a rising buzz over a 1.4 s count

    static const HapticClipSet& Standard();
    std::vector<HapticClipPtr> All() const;
};

}  // namespace eng
