// A service whose frame step is the first use of other services: the list
// of services grows while the frame walks it, and nothing is lost or
// stepped from freed memory (the local platform's first results screen does
// this when a submission fails).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// Lookups by type: each engine answers with its own service of exactly that
// type, nothing for a type it never made (even one another engine made), and
// the stand-in once a service was replaced. Engines made and used on other
// threads at once keep their lookups apart.
struct Marked : eng::EngineService {
    int mark = 0;
};
struct MarkedStandIn : Marked {};
struct NeverMade : eng::EngineService {};

TEST(EngineServices, LookupsFindEachEnginesOwnServiceOfThatTypeOnly) {
    eng::Engine first;
    eng::Engine second;
    first.Service<Marked>().mark = 1;
    EXPECT_EQ(second.FindService<Marked>(), nullptr);
    second.Service<Marked>().mark = 2;
    second.Service<Counted<20>>();
    EXPECT_EQ(first.FindService<Marked>()->mark, 1);
    EXPECT_EQ(second.FindService<Marked>()->mark, 2);
    EXPECT_EQ(first.FindService<Counted<20>>(), nullptr);
    EXPECT_EQ(first.FindService<NeverMade>(), nullptr);
    // Types with a common base are looked up apart.
    EXPECT_EQ(first.FindService<MarkedStandIn>(), nullptr);

    auto& standIn = first.SetService<Marked>(std::make_unique<MarkedStandIn>());
    standIn.mark = 3;
    EXPECT_EQ(first.FindService<Marked>(), &standIn);
    EXPECT_EQ(&first.Service<Marked>(), &standIn);
    EXPECT_EQ(second.FindService<Marked>()->mark, 2);
    // Set before any lookup of the type: found as well.
    auto& fresh = second.SetService<Counted<21>>(std::make_unique<Counted<21>>());
    EXPECT_EQ(second.FindService<Counted<21>>(), &fresh);
    second.Frame(1.0f / 60.0f);
    EXPECT_EQ(fresh.begins, 1);

    std::vector<std::thread> threads;
    std::vector<int> seen(4, -1);
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([i, &seen] {
            eng::Engine engine;
            engine.Service<Counted<30>>().begins = 100 + i;
            engine.Service<Marked>().mark = i;
            seen[static_cast<size_t>(i)] = engine.FindService<Marked>()->mark + engine.FindService<Counted<30>>()->begins;
        });
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], 100 + 2 * i);
}
