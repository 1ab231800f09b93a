#pragma once
// The engine: clocks, scenes, tweens, routines, cosmetic randomness and the
// platform services, and the one frame loop that both the window and the
// headless runs drive.
//
// One frame, in this order:
//   1. the clocks advance (game time only when not paused), input is polled
//      (services' BeginFrame), focus changes are delivered;
//   2. components awoken, enabled or activated since the last frame and not
//      yet started run Start (nothing is walked when none waits);
//   3. every active, enabled component's Update, in creation order (the
//      scene's update list holds only those);
//   4. tweens (game time, then real time), then routines waiting on time,
//      frames or conditions;
//   5. physics: fixed steps from an accumulator, at most
//      Time::maximumPhysicsPerFrame of physics per frame; contact events are
//      dispatched after each step;
//   6. routines waiting for the end of the frame;
//   7. delayed and deferred destruction; then a requested scene load;
//   8. render (services' EndFrame; nothing headless).
// Within each step the persistent scene goes before the active scene.
//
// Pausing: the engine only stands the game still; the game decides when. In a
// paused frame game time does not advance (Time::deltaTime is 0), game-time
// tweens are not stepped, routines wait (those waiting on real seconds
// excepted), and physics is not stepped. Updates still run, so real-time UI
// (real-time tweens, buttons) keeps working. A request made during a frame
// takes effect at the next frame's step 1, except that a focus hook's pause
// takes the very frame that brought the change (its game time is given back).
// Every frame is paused or running as a whole: a match paused and resumed plays
// exactly as one never paused.

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Instances.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenRunner.h"

namespace eng {

class Engine;

// A platform service the frame loop calls (input, audio, rendering, ...).
class EngineService {
public:
    virtual ~EngineService() = default;
    // Step 1: read input for this frame.
    // The base steps do nothing and say so: the frame loop then stops
    // calling them, so a service without a step of its own costs no frame
    // time. (A service's own step must therefore not call these.)
    virtual void BeginFrame(Engine& /*engine*/) { beginsFrames_ = false; }
    // Step 8: present the frame.
    virtual void EndFrame(Engine& /*engine*/) { endsFrames_ = false; }

private:
    friend class Engine;
    bool beginsFrames_ = true;
    bool endsFrames_ = true;
};

// The next free service slot, handed out once per service type for the whole
// process (see ServiceSlot).
std::size_t NextServiceSlot();

// One small index per service type: every engine keeps its services in a
// table by these, so a lookup is a bounds check and a load rather than a
// walk over the services. The index is given out at a type's first lookup
// and never changes; different types never share one.
template <typename S>
std::size_t ServiceSlot() {
    static const std::size_t slot = NextServiceSlot();
    return slot;
}

class Engine {
    // Declared first so it is destroyed last: scenes and routines may still
    // use services while they are torn down. In creation order.
    std::vector<std::unique_ptr<EngineService>> services_;
    // The services by ServiceSlot of the type they were made or set as;
    // null where this engine has none of that type. Services are replaced
    // (SetService) but never removed while the engine lives.
    std::vector<EngineService*> slots_;
    // Puts `service` in the table under `slot`.
    void FillSlot(std::size_t slot, EngineService* service);
    // The services whose BeginFrame and EndFrame the frame loop still calls,
    // in the order of services_: a service leaves its list once its step
    // turned out to be the empty base one. A frame passes over these alone,
    // not over every service and its flags.
    std::vector<EngineService*> beginners_;
    std::vector<EngineService*> enders_;
    // Lists again every service whose steps are still called (a service
    // was replaced).
    void ListSteps();
    // One frame step of every service on `steps`, dropping those whose step
    // was the base one (`flag` cleared).
    template <typename Step>
    void RunSteps(std::vector<EngineService*>& steps, bool EngineService::*flag, const Step& step);

public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Runs one frame of `delta` seconds of real time. Negative or non-finite
    // deltas are refused with an error and treated as 0.
    void Frame(float delta);
    // Runs `count` frames of `delta` seconds each.
    void RunFrames(int count, float delta);
    // Runs frames until `done` holds (tested after each frame) or maxFrames
    // have run; returns whether `done` held.
    bool RunUntil(const std::function<bool()>& done, int maxFrames, float delta);

    // Focus as the operating system reports it; delivered at the next frame's step 1.
    void SetFocus(bool focused);
    // Broadcasts OnApplicationQuit and runs the quit hooks, once.
    void Quit();
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }

    // Pauses or resumes game time (see the frame notes above).
    void SetPaused(bool paused) { pendingPause_ = paused; }
    // Whether the current frame is paused.
    bool paused() const { return time.paused; }
    // Whether the next frame will be paused.
    bool pauseRequested() const { return pendingPause_; }

    Scene* activeScene() const { return scenes.activeScene(); }

    // The platform service of type S, created on first use with S(Engine&)
    // or S() and stepped by the frame loop in creation order.
    template <typename S>
    S& Service() {
        if (S* found = FindService<S>()) return *found;
        std::unique_ptr<S> service;
        if constexpr (std::is_constructible_v<S, Engine&>) service = std::make_unique<S>(*this);
        else service = std::make_unique<S>();
        S& ref = *service;
        FillSlot(ServiceSlot<S>(), &ref);
        services_.push_back(std::move(service));
        // Last in services_, so last on both lists: a service made by
        // another's step takes its turn this frame.
        beginners_.push_back(&ref);
        enders_.push_back(&ref);
        return ref;
    }
    template <typename S>
    S* FindService() const {
        const std::size_t slot = ServiceSlot<S>();
        return slot < slots_.size() ? static_cast<S*>(slots_[slot]) : nullptr;
    }
    // Installs a ready-made service (a subclass standing in for S).
    template <typename S>
    S& SetService(std::unique_ptr<S> service) {
        S& ref = *service;
        if (S* earlier = FindService<S>()) {
            for (auto& entry : services_)
                if (entry.get() == static_cast<EngineService*>(earlier)) {
                    // The stand-in's steps are its own: they are called until they say otherwise.
                    entry = std::move(service);
                    break;
                }
            FillSlot(ServiceSlot<S>(), &ref);
            ListSteps();
            return ref;
        }
        FillSlot(ServiceSlot<S>(), &ref);
        services_.push_back(std::move(service));
        beginners_.push_back(&ref);
        enders_.push_back(&ref);
        return ref;
    }

    // The game's class-level instances (its match object, sound manager, ...).
    // Declared before the scenes so that it outlives them: components look
    // their instances up while they are destroyed.
    Instances instances;
    Time time;
    TweenRunner tweens;
    RoutineRunner routines;
    // Cosmetic randomness (never the match-shared stream).
    Random random;
    SceneManager scenes;

    std::vector<std::function<void(bool)>> onFocusChanged;
    std::vector<std::function<void()>> onQuit;

private:
    void DeliverFocus();
    void StepPhysics();

    bool pendingFocus_ = true;
    bool pendingPause_ = false;
    bool quitRequested_ = false;
    bool quitDone_ = false;
};

}  // namespace eng
