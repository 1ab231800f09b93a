// Many tweens, sequences and delayed calls made, killed, completed, paused
// and reused at random, with callbacks that kill and create others: the
// runner's bookkeeping must hold (run it under the sanitizer build too).
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/core/Random.h"
#include "engine/tween/TweenRunner.h"

using namespace eng;

namespace {

// Drives one runner through random operations drawn from a seed and keeps its own record to check
// against: the handles it tracked and how often each completed. Operate picks an action, Track
// puts a completion counter on what was made, and Mischief re-enters the runner from inside its
// own callbacks.
class Churn {
public:
    explicit Churn(uint64_t seed) : random(seed) {}

    void Run(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            const int operations = random.Range(0, 6);
            for (int i = 0; i < operations; ++i) Operate();
            // About one frame in ten has no game time while real time still moves, as in a paused
            // game. Other steps run up to 0.3 s, so one step can cross several loops of a short
            // tween.
            const float delta = random.Value() < 0.1f ? 0.0f : random.Range(0.0f, 0.3f);
            runner.Update(delta, random.Range(0.0f, 0.1f));
            CheckCompletions();
        }
        // The run means something only if many tweens got to complete.
        EXPECT_GT(completions.size(), 500u);
        runner.KillAll();
        runner.Update(0.1f, 0.1f);
        EXPECT_EQ(runner.ActiveCount(), 0);
        for (const TweenHandle& handle : handles) EXPECT_FALSE(handle.IsActive());
    }

    TweenRunner runner;

private:
    float* Value() { return &values[random.Range(0, static_cast<int>(sizeof(values) / sizeof(values[0])))]; }

    TweenHandle MakeTween() {
        // All tweens share eight floats, so several can write the same one and Kill(Value()) can
        // hit more than one at once.
        float* value = Value();
        TweenHandle tween = runner.To<float>([value] { return *value; }, [value](float v) { *value = v; },
                                             random.Range(-5.0f, 5.0f), random.Range(0.0f, 0.5f));
        // The cast needs Ease to run without gaps from 0 to InOutBounce. The + 1 is there because
        // Range leaves out its upper bound, which the index picks in this class rely on too.
        tween.SetEase(static_cast<Ease>(random.Range(0, static_cast<int>(Ease::InOutBounce) + 1)))
            .SetDelay(random.Value() < 0.3f ? random.Range(0.0f, 0.3f) : 0.0f)
            .SetTarget(value);
        if (random.Value() < 0.3f) {
            const int loops = random.Value() < 0.2f ? -1 : random.Range(1, 4);
            tween.SetLoops(loops, random.Value() < 0.5f ? LoopType::Yoyo : LoopType::Restart);
        }
        return tween;
    }

    // A callback that does something to the runner now and then.
    std::function<void()> Mischief() {
        // The roll is made when the callback runs, not when it is built, so each loop of a tween
        // may act differently. With no handles tracked, a roll under 0.2 falls through to the
        // second branch and makes a tween.
        return [this] {
            const float roll = random.Value();
            if (roll < 0.2f && !handles.empty()) handles[random.Range(0, static_cast<int>(handles.size()))].Kill();
            else if (roll < 0.3f) Track(MakeTween());
            else if (roll < 0.35f) runner.Kill(Value());
        };
    }

    void Track(TweenHandle handle) {
        if (!handle.IsActive()) return;
        // The generation is part of the key, so a reused slot counts as a new tween: index 2,
        // generation 5 gives 2000011. Keys stay distinct while generations are below 1000003.
        handle.OnComplete([this, handle] { ++completions[handle.Id().index * 1000003ull + handle.Id().generation]; });
        handles.push_back(handle);
        // Dropping a handle leaves its tween running: it can still be killed by target, and its
        // completions are still counted.
        if (handles.size() > 200) handles.erase(handles.begin());
    }

    void Operate() {
        const int kind = random.Range(0, 8);
        switch (kind) {
            case 0:
            case 1: Track(MakeTween().OnStepComplete(Mischief())); break;
            case 2: {
                Sequence seq = runner.CreateSequence();
                const int items = random.Range(0, 4);
                for (int i = 0; i < items; ++i) {
                    switch (random.Range(0, 5)) {
                        case 0: seq.Append(MakeTween()); break;
                        case 1: seq.Join(MakeTween()); break;
                        case 2: seq.Insert(random.Range(0.0f, 1.0f), MakeTween()); break;
                        case 3: seq.AppendCallback(Mischief()); break;
                        default: seq.InsertCallback(random.Range(0.0f, 1.0f), Mischief()); break;
                    }
                }
                if (random.Value() < 0.3f) seq.SetLoops(random.Range(1, 3), LoopType::Yoyo);
                Track(seq);
                break;
            }
            case 3: Track(runner.DelayedCall(random.Range(0.0f, 0.5f), Mischief(), random.Value() < 0.5f)); break;
            case 4:
                if (!handles.empty()) handles[random.Range(0, static_cast<int>(handles.size()))].Kill(random.Value() < 0.5f);
                break;
            case 5:
                if (!handles.empty()) {
                    TweenHandle h = handles[random.Range(0, static_cast<int>(handles.size()))];
                    if (random.Value() < 0.5f) h.Pause();
                    else h.Play();
                }
                break;
            case 6: runner.Kill(Value(), random.Value() < 0.5f); break;
            default:
                if (!handles.empty()) handles[random.Range(0, static_cast<int>(handles.size()))].Complete();
                break;
        }
    }

    void CheckCompletions() {
        // Counts are kept for the whole run, so a second completion is caught however late it
        // comes.
        for (const auto& [id, count] : completions) ASSERT_LE(count, 1) << "a tween completed twice";
    }

    Random random;
    float values[8] = {};
    std::vector<TweenHandle> handles;
    std::map<unsigned long long, int> completions;
};

TEST(TweenChurnTest, RandomUseKeepsTheBookkeepingSound) {
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Churn churn(seed);
        churn.Run(3000);
        // Released slots are reused: the arena stays near the live peak.
        EXPECT_LE(churn.runner.SlotCount(), 2048u);
    }
}

}  // namespace
