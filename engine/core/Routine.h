#pragma once
// Routines: C++20 coroutines owned by a component, resumed by the engine's
// RoutineRunner at fixed points of the frame.
//
//   eng::Routine Blink(Peg* self) {
//       co_await eng::WaitForSeconds{0.5f};   // game time
//       co_await eng::NextFrame{};
//       co_await eng::WaitForEndOfFrame{};
//       co_await eng::WaitUntil{[&] { return ready; }};
//       co_await eng::WaitForTween{fade};        // until it completes or is killed
//   }
//   StartRoutine(Blink(this));
//
// A routine runs synchronously up to its first co_await when it is started.
// When its owner is destroyed (or its object deactivated), the routine never
// resumes and its frame is destroyed exactly once.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/ObjectPool.h"
#include "engine/tween/Tween.h"

namespace eng {

class RoutineRunner;

enum class RoutineWait : uint8_t { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Until };

struct RoutineState;

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // A routine's frame is made every time one starts: recycled blocks,
        // like the scene's objects.
        static void* operator new(std::size_t size) { return object_pool::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { object_pool::Release(frame, size); }
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    std::coroutine_handle<promise_type> Release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }

private:
    std::coroutine_handle<promise_type> handle_;
};

// What a suspended routine waits for. Filled by the awaiters below.
struct RoutineState {
    static void* operator new(std::size_t size) { return object_pool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { object_pool::Release(block, size); }

    std::coroutine_handle<Routine::promise_type> handle;
    std::weak_ptr<const void> owner;
    const void* ownerId = nullptr;
    uint64_t id = 0;
    RoutineWait wait = RoutineWait::None;
    float seconds = 0.0f;     // requested length of a timed wait
    double until = 0.0;       // game or real time at which a timed wait ends
    uint64_t frame = 0;       // frame at which a NextFrame wait was taken
    std::function<bool()> condition;
    bool stopped = false;
    bool running = false;
};

// A handle to a started routine, for StopRoutine. Stale handles do nothing.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

namespace detail {
// Records what the suspending routine waits for; the runner turns it into a
// deadline when it regains control.
void RequestWait(std::coroutine_handle<Routine::promise_type> h, RoutineWait wait, float seconds,
                 std::function<bool()> condition = {});
}  // namespace detail

// Waits N seconds of game time. Resumes on the first frame whose game time has
// reached the start time plus N.
struct WaitForSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Waits N seconds of real (unscaled) time.
struct WaitForSecondsRealtime {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Waits until the next frame's routine step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Waits until the end of the current frame (after physics, before deferred
// destruction and rendering).
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Waits until the condition holds, testing it once a frame.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition && condition(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

// Waits until the tween (or sequence) is no longer active: completed, or
// killed, a tween of a destroyed object included. Tested after the tweens step.
struct WaitForTween {
    TweenHandle tween;
    bool await_ready() const { return !tween.IsActive(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        detail::RequestWait(h, RoutineWait::Until, 0.0f, [tween = tween] { return !tween.IsActive(); });
    }
    void await_resume() const noexcept {}
};

class RoutineRunner {
public:
    RoutineRunner() = default;
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // Starts a routine owned by ownerId/owner and runs it to its first wait.
    RoutineHandle Start(Routine routine, const void* ownerId, std::weak_ptr<const void> owner);
    void Stop(RoutineHandle handle);
    void StopAllOf(const void* ownerId);
    int CountOf(const void* ownerId) const;
    int Count() const { return static_cast<int>(routines_.size()); }

    // The engine sets the frame's clocks before the frame's steps run.
    void SetClock(double gameTime, double realTime, uint64_t frame) {
        gameTime_ = gameTime;
        realTime_ = realTime;
        frame_ = frame;
    }
    // While paused only routines waiting on real seconds resume; every other
    // wait (game seconds, frames, conditions, end of frame) holds until the
    // game runs again.
    void SetPaused(bool paused) { paused_ = paused; }
    // Resumes routines whose time, frame or condition wait is over. Most
    // frames have no routine at all: they answer that here, without a call.
    void Step() {
        if (!routines_.empty()) StepWaiting();
    }
    // Resumes routines waiting for the end of the frame.
    void StepEndOfFrame() {
        if (!routines_.empty()) StepEndOfFrameWaiting();
    }

private:
    void StepWaiting();
    void StepEndOfFrameWaiting();
    bool paused_ = false;
    bool Ready(const RoutineState& state) const;
    void Resume(RoutineState& state);
    void Arm(RoutineState& state);
    // Stops the routine and has the next sweep destroy it.
    void MarkStopped(RoutineState& state);
    void Sweep();

    std::vector<std::unique_ptr<RoutineState>> routines_;
    double gameTime_ = 0.0;
    double realTime_ = 0.0;
    uint64_t frame_ = 0;
    uint64_t nextId_ = 1;
    bool sweeping_ = false;
    // A routine has stopped or finished since the last sweep.
    bool sweepDue_ = false;
};

}  // namespace eng
