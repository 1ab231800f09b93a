#pragma once
// Sequence: an ordered group of tweens and callbacks on one timeline, itself a
// tween (it loops, pauses, is killed and completed as one). Build it right
// after TweenRunner::CreateSequence(), before it starts playing on the next
// Update; additions to a playing sequence are refused with an error.
//
// Timeline rules:
// - Append places a tween at the current end of the sequence; Join at the
//   start of the tween added last; Insert at a given time.
// - A tween's place on the timeline covers its own delay and loops; endless
//   loops are refused inside a sequence (they play once).
// - Callbacks, and the start of each tween, happen in time order; items at the
//   same time happen in the order they were added.
// - Callbacks (the sequence's own and its tweens') run when the timeline
//   plays forward. The way back of a Yoyo loop only places the values.
// - Each Restart loop puts every started tween back to its start values
//   (read when that tween first started) and plays the timeline again.

#include <functional>

#include "engine/tween/Tween.h"

namespace eng {

class Sequence : public TweenOptions<Sequence> {
public:
    using TweenOptions::TweenOptions;

    Sequence Append(TweenHandle tween) const;
    Sequence Join(TweenHandle tween) const;
    Sequence Insert(float atTime, TweenHandle tween) const;
    Sequence AppendInterval(float seconds) const;
    Sequence AppendCallback(std::function<void()> callback) const;
    Sequence InsertCallback(float atTime, std::function<void()> callback) const;

    // The sequence as a plain handle, for a field that holds "a tween or a sequence".
    operator TweenHandle() const { return TweenHandle(runner_, id_); }
};

extern template class TweenOptions<Sequence>;

}  // namespace eng
