/*
 * Runs coroutines in steps and frees their frames. Start takes the frame out of a Routine, ties it
 * to a RoutineState and runs it to its first wait; the awaiters write each wait into that state,
 * and Arm turns it into a deadline once control is back. Later steps ask Ready and resume what is
 * due. Stopping only marks a state; Sweep destroys the frame, and is held off while a step walks
 * the list so that its indices stay good.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "engine/core/Log.h"

namespace eng {

void Routine::promise_type::unhandled_exception() {
    // Routines are game code on the main thread; an escaping exception is a
    // bug. Log it and end the routine rather than unwinding the frame loop.
    try {
        // Rethrowing the exception in flight lets the handlers below tell its type. Once this
        // function returns, the coroutine goes to its final suspend, so Resume sees it as done and
        // marks it stopped.
        throw;
    } catch (const std::exception& e) {
        Log::Error("A routine ended with an exception: {0}", e.what());
    } catch (...) {
        Log::Error("A routine ended with an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    // A routine that was never started is destroyed here.
    if (handle_) handle_.destroy();
}

namespace detail {
void RequestWait(std::coroutine_handle<Routine::promise_type> h, RoutineWait wait, float seconds,
                 std::function<bool()> condition) {
    // The state is linked by Start before the first resume, so an awaiter reached in that first
    // run already finds it.
    RoutineState* state = h.promise().state;
    assert(state && "co_await on a routine wait outside a routine started by StartRoutine");
    state->wait = wait;
    state->seconds = seconds;
    // Replaced on each wait: a timed or frame wait passes an empty function, which drops the
    // previous condition and its captures.
    state->condition = std::move(condition);
}
}  // namespace detail

void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::RequestWait(h, RoutineWait::GameSeconds, seconds);
}
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::RequestWait(h, RoutineWait::RealSeconds, seconds);
}
void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::RequestWait(h, RoutineWait::NextFrame, 0.0f);
}
void WaitForEndOfFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::RequestWait(h, RoutineWait::EndOfFrame, 0.0f);
}
void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::RequestWait(h, RoutineWait::Until, 0.0f, condition);
}

RoutineRunner::~RoutineRunner() {
    // The state holds a plain coroutine handle, so deleting the state alone would leave the frame
    // allocated.
    for (auto& state : routines_)
        if (state->handle) state->handle.destroy();
}

RoutineHandle RoutineRunner::Start(Routine routine, const void* ownerId, std::weak_ptr<const void> owner) {
    auto handle = routine.Release();
    // An empty Routine gives a handle with id 0, which matches no routine because ids start at 1.
    if (!handle) return {};
    auto state = std::make_unique<RoutineState>();
    state->handle = handle;
    state->owner = std::move(owner);
    state->ownerId = ownerId;
    state->id = nextId_++;
    handle.promise().state = state.get();
    RoutineState& ref = *state;
    routines_.push_back(std::move(state));
    // Taken before the first run: a routine that finishes without waiting is freed by the Sweep
    // below, and ref with it.
    const RoutineHandle result{ref.id};
    Resume(ref);
    if (!sweeping_) Sweep();
    return result;
}

void RoutineRunner::Stop(RoutineHandle handle) {
    for (auto& state : routines_)
        if (state->id == handle.id) MarkStopped(*state);
    if (!sweeping_) Sweep();
}

void RoutineRunner::StopAllOf(const void* ownerId) {
    for (auto& state : routines_)
        if (state->ownerId == ownerId) MarkStopped(*state);
    if (!sweeping_) Sweep();
}

int RoutineRunner::CountOf(const void* ownerId) const {
    return static_cast<int>(std::count_if(routines_.begin(), routines_.end(), [&](const auto& s) {
        // Stopped states can stay listed until the next sweep, so they are filtered out here.
        return s->ownerId == ownerId && !s->stopped && !s->handle.done();
    }));
}

void RoutineRunner::Arm(RoutineState& state) {
    switch (state.wait) {
        // Counted from the clock at the time of suspension: a 0.5 second wait taken at 10.0 ends
        // at 10.5, and if resumed at 10.52, the next one ends at 11.02.
        case RoutineWait::GameSeconds: state.until = gameTime_ + state.seconds; break;
        case RoutineWait::RealSeconds: state.until = realTime_ + state.seconds; break;
        case RoutineWait::NextFrame: state.frame = frame_; break;
        default: break;
    }
}

void RoutineRunner::Resume(RoutineState& state) {
    // An empty weak pointer also counts as expired, so a routine started without a live owner
    // never runs its body.
    if (state.stopped || state.owner.expired()) {
        MarkStopped(state);
        return;
    }
    state.wait = RoutineWait::None;
    state.running = true;
    state.handle.resume();
    state.running = false;
    if (state.handle.done()) MarkStopped(state);
    else Arm(state);
}

bool RoutineRunner::Ready(const RoutineState& state) const {
    if (paused_ && state.wait != RoutineWait::RealSeconds) return false;
    switch (state.wait) {
        case RoutineWait::GameSeconds: return gameTime_ >= state.until;
        case RoutineWait::RealSeconds: return realTime_ >= state.until;
        case RoutineWait::NextFrame: return frame_ > state.frame;
        // An empty condition counts as met, so such a wait ends at the next unpaused step.
        case RoutineWait::Until: return !state.condition || state.condition();
        case RoutineWait::None:
        case RoutineWait::EndOfFrame: return false;
    }
    return false;
}

void RoutineRunner::StepWaiting() {
    sweeping_ = true;
    // Routines started during this step wait for the next one: only the ones
    // present now are considered.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        // Starting a routine may reallocate the vector, but the state is separately allocated, so
        // this reference holds.
        RoutineState& state = *routines_[i];
        if (state.stopped) continue;
        if (state.owner.expired()) { MarkStopped(state); continue; }
        if (Ready(state)) Resume(state);
    }
    sweeping_ = false;
    Sweep();
}

void RoutineRunner::StepEndOfFrameWaiting() {
    sweeping_ = true;
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineState& state = *routines_[i];
        // A routine that waits for the end of the frame again while resumed here has been passed
        // already, so it resumes at the next such step.
        if (!state.stopped && !paused_ && state.wait == RoutineWait::EndOfFrame) Resume(state);
    }
    sweeping_ = false;
    Sweep();
}

void RoutineRunner::MarkStopped(RoutineState& state) {
    state.stopped = true;
    sweepDue_ = true;
}

void RoutineRunner::Sweep() {
    // Nothing has stopped since the last sweep: the waiting routines stay.
    if (!sweepDue_) return;
    // Cleared before the pass, because the pass sets it again for a stopped routine that is still
    // running.
    sweepDue_ = false;
    // Destroys finished and stopped frames exactly once. A routine that is
    // running right now (it stopped itself) is destroyed after it suspends,
    // at a later sweep.
    auto it = std::remove_if(routines_.begin(), routines_.end(), [this](const std::unique_ptr<RoutineState>& s) {
        if (!s->stopped) return false;
        if (s->running) {
            sweepDue_ = true;
            return false;
        }
        s->handle.destroy();
        return true;
    });
    routines_.erase(it, routines_.end());
}

}  // namespace eng
