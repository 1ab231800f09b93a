#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Log.h"

namespace eng {

Engine::Engine() : scenes(*this) {}

Engine::~Engine() = default;

void Engine::SetFocus(bool focused) { pendingFocus_ = focused; }

void Engine::DeliverFocus() {
    if (pendingFocus_ == time.focused) return;
    time.focused = pendingFocus_;
    for (auto& hook : onFocusChanged) hook(time.focused);
    scenes.ForEachScene([&](Scene& s) { s.BroadcastFocus(time.focused); });
}

void Engine::StepPhysics() {
    if (time.paused) return;
    const float fixed = time.fixedDeltaTime;
    time.physicsAccumulator += std::min(time.deltaTime, time.maximumPhysicsPerFrame);
    while (time.physicsAccumulator >= fixed) {
        time.physicsAccumulator -= fixed;
        scenes.ForEachScene([&](Scene& s) { s.RunFixedStep(fixed); });
    }
}

void Engine::Frame(float delta) {
    if (!(delta >= 0.0f) || !std::isfinite(delta)) {
        Log::Error("A frame time of {0} s was refused; frame times must be finite and not negative", delta);
        delta = 0.0f;
    }
    // A pause or resume asked for during the last frame applies from this one.
    time.paused = pendingPause_;
    const double gameTimeBefore = time.time;
    time.Advance(delta);
    routines.SetClock(time.time, time.unscaledTime, time.frameCount);

    RunSteps(beginners_, &EngineService::beginsFrames_, [this](EngineService& s) { s.BeginFrame(*this); });
    DeliverFocus();
    if (pendingPause_ && !time.paused) {
        // A focus hook paused the game: the frame that brought the change
        // stands still as a whole, its game time given back.
        time.paused = true;
        time.time = gameTimeBefore;
        time.deltaTime = 0.0f;
        routines.SetClock(time.time, time.unscaledTime, time.frameCount);
    }
    routines.SetPaused(time.paused);

    scenes.ForEachScene([](Scene& s) { s.RunStarts(); });
    scenes.ForEachScene([](Scene& s) { s.RunUpdates(); });

    tweens.Update(time.deltaTime, time.unscaledDeltaTime, time.paused);
    routines.Step();

    StepPhysics();

    routines.StepEndOfFrame();

    scenes.ForEachScene([&](Scene& s) {
        s.TickDelayedDestroys(time.deltaTime);
        s.ProcessDestroys();
    });
    scenes.ApplyPendingLoad();

    RunSteps(enders_, &EngineService::endsFrames_, [this](EngineService& s) { s.EndFrame(*this); });
}

template <typename Step>
void Engine::RunSteps(std::vector<EngineService*>& steps, bool EngineService::*flag, const Step& step) {
    // By index: a service's step may create another service (the first use
    // of one), which joins the back of the list and takes its turn this frame.
    for (size_t i = 0; i < steps.size(); ++i) {
        EngineService* service = steps[i];
        step(*service);
        if (service->*flag) continue;
        // The base step ran: the service leaves the list. Found again first,
        // in case the step replaced a service listed before it.
        if (steps[i] != service) {
            const auto found = std::find(steps.begin(), steps.end(), service);
            if (found == steps.end()) continue;
            i = static_cast<size_t>(found - steps.begin());
        }
        steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(i));
        --i;
    }
}

void Engine::ListSteps() {
    beginners_.clear();
    enders_.clear();
    for (const auto& service : services_) {
        if (service->beginsFrames_) beginners_.push_back(service.get());
        if (service->endsFrames_) enders_.push_back(service.get());
    }
}

std::size_t NextServiceSlot() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Engine::FillSlot(std::size_t slot, EngineService* service) {
    if (slot >= slots_.size()) slots_.resize(slot + 1, nullptr);
    slots_[slot] = service;
}

void Engine::RunFrames(int count, float delta) {
    for (int i = 0; i < count; ++i) Frame(delta);
}

bool Engine::RunUntil(const std::function<bool()>& done, int maxFrames, float delta) {
    for (int i = 0; i < maxFrames; ++i) {
        Frame(delta);
        if (done()) return true;
    }
    return done();
}

void Engine::Quit() {
    quitRequested_ = true;
    if (quitDone_) return;
    quitDone_ = true;
    scenes.ForEachScene([](Scene& s) { s.BroadcastQuit(); });
    for (auto& hook : onQuit) hook();
}

}  // namespace eng
