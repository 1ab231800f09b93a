// A service whose frame step is the first use of other services: the list
// of services grows while the frame walks it, and nothing is lost or
// stepped from freed memory (the local platform's first results screen does
// this when a submission fails).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"

namespace {

template <int N>
struct Counted : eng::EngineService {
    int begins = 0;
    int ends = 0;
    void BeginFrame(eng::Engine&) override { ++begins; }
    void EndFrame(eng::Engine&) override { ++ends; }
};

struct Creator : eng::EngineService {
    void BeginFrame(eng::Engine& engine) override {
        engine.Service<Counted<1>>();
        engine.Service<Counted<2>>();
        engine.Service<Counted<3>>();
        engine.Service<Counted<4>>();
        engine.Service<Counted<5>>();
    }
    void EndFrame(eng::Engine& engine) override {
        engine.Service<Counted<6>>();
        engine.Service<Counted<7>>();
        engine.Service<Counted<8>>();
        engine.Service<Counted<9>>();
    }
};

TEST(EngineServices, ServicesCreatedByAnotherServicesStepAreSteppedAndNothingIsLost) {
    eng::Engine engine;
    engine.Service<Creator>();
    engine.Frame(1.0f / 60.0f);
    // Created in step 1, they take their turn in the same frame's steps.
    EXPECT_EQ(engine.Service<Counted<1>>().begins, 1);
    EXPECT_EQ(engine.Service<Counted<5>>().ends, 1);
    // Created in step 8, after step 8's turn of those before them.
    EXPECT_EQ(engine.Service<Counted<9>>().ends, 1);
    EXPECT_EQ(engine.Service<Counted<9>>().begins, 0);
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(engine.Service<Counted<9>>().begins, 1);
    EXPECT_EQ(engine.Service<Counted<1>>().begins, 2);
}

// A service with no steps of its own (its frame calls stop after the first)
// replaced by a stand-in that has them: the stand-in's steps run every frame;
// a service with only one step of its own keeps that one.
struct Quiet : eng::EngineService {};
struct LoudStandIn : Quiet {
    int begins = 0;
    int ends = 0;
    void BeginFrame(eng::Engine&) override { ++begins; }
    void EndFrame(eng::Engine&) override { ++ends; }
};
struct EndsOnly : eng::EngineService {
    int ends = 0;
    void EndFrame(eng::Engine&) override { ++ends; }
};

TEST(EngineServices, AStandInForAServiceWithoutStepsIsSteppedEveryFrame) {
    eng::Engine engine;
    engine.Service<Quiet>();
    EndsOnly& endsOnly = engine.Service<EndsOnly>();
    for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
    auto& standIn = engine.SetService<Quiet>(std::make_unique<LoudStandIn>());
    auto& loud = static_cast<LoudStandIn&>(standIn);
    for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(loud.begins, 3);
    EXPECT_EQ(loud.ends, 3);
    EXPECT_EQ(endsOnly.ends, 6);
}

// The steps run in the order the services were added, whichever have left
// the frame's lists meanwhile: a stand-in takes the place of the service it
// replaces, before those added after it, and a service made by another's step
// comes last.
struct Order {
    std::string steps;
};
template <char Name>
struct Named : eng::EngineService {
    Order* order = nullptr;
    void BeginFrame(eng::Engine&) override { order->steps += Name; }
    void EndFrame(eng::Engine&) override { order->steps += static_cast<char>(Name - 'a' + 'A'); }
};
struct NamedStandIn : Quiet {
    Order* order = nullptr;
    void BeginFrame(eng::Engine& engine) override {
        order->steps += 'q';
        engine.Service<Named<'z'>>().order = order;
    }
    void EndFrame(eng::Engine&) override { order->steps += 'Q'; }
};

TEST(EngineServices, StepsRunInTheOrderServicesWereAddedAfterDropsAndReplacements) {
    eng::Engine engine;
    Order order;
    engine.Service<Named<'a'>>().order = &order;
    engine.Service<Quiet>();
    engine.Service<Named<'b'>>().order = &order;
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(order.steps, "abAB");
    auto standIn = std::make_unique<NamedStandIn>();
    standIn->order = &order;
    engine.SetService<Quiet>(std::move(standIn));
    order.steps.clear();
    engine.Frame(1.0f / 60.0f);
    // z, made by the stand-in's first step, takes its turn in the same frame.
    EXPECT_EQ(order.steps, "aqbzAQBZ");
    order.steps.clear();
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(order.steps, "aqbzAQBZ");
}

}  // namespace
