/*
 * Checks placeholder formatting, log capture and the transform hierarchy of the engine core. Each
 * transform test loads a scene in its own TestEngine and works on a small tree of parents and
 * children. The first compares poses with values worked out by hand. The second compares a chain
 * that was read before a change with one built afterwards. The third follows a single leaf's
 * version number through a series of changes. The last two are driven by tables of named changes,
 * and the name is traced into any failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "support/TestScene.h"

using namespace eng;

// The float case is the delicate one: 0.74f is really about 0.7400000095, so widening it to double
// and printing all its digits would not give "0.74". Whole floats lose their decimal point,
// doubled braces come out as single ones, and a placeholder with no matching argument stays in the
// text as written.
TEST(Format, PlaceholdersAndInvariantNumbers) {
    struct Case { std::string got, want; };
    const Case cases[] = {
        {Format("Level started with {0} pegs", 40), "Level started with 40 pegs"},
        {Format("Extra balls awarded! +{0} balls. Total: {1}", 1, 11), "Extra balls awarded! +1 balls. Total: 11"},
        {Format("{0}", 0.74f), "0.74"},
        {Format("{0}", 12.5), "12.5"},
        {Format("{0}", 3.0f), "3"},
        {Format("{0}", 1234567), "1234567"},
        {Format("{1}-{0}", "a", "b"), "b-a"},
        {Format("{{literal}} {0}", 1), "{literal} 1"},
        {Format("missing {3}", 1), "missing {3}"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Log, CaptureSinkSeesLevelsAndText) {
    // Has to exist before the first log call, since the checks below look for both lines in it.
    ScopedLogCapture capture;
    // Capturing must not depend on stderr output. The switch is set through a static call and
    // would outlive this test, so it goes back on before the checks.
    Log::SetStderrEnabled(false);
    Log::Info("Level started with {0} pegs", 3);
    Log::Error("PegManager not found in scene!");
    Log::SetStderrEnabled(true);
    EXPECT_TRUE(capture->Contains("Level started with 3 pegs", LogLevel::Info));
    EXPECT_TRUE(capture->Contains("PegManager not found in scene!", LogLevel::Error));
    // The same text at another level must not match, so Contains has to compare the level as well
    // as the words.
    EXPECT_FALSE(capture->Contains("PegManager not found in scene!", LogLevel::Warning));
}

TEST(Transform, WorldAndLocalRoundTripThroughRotatedScaledParent) {
    testing_support::TestEngine t;
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    t.Load([&](Scene& s) {
        parent = s.CreateGameObject("parent");
        child = s.CreateGameObject("child", &parent->transform);
    });
    parent->transform.SetLocalPosition({2, 0, 0});
    parent->transform.SetLocalEulerAngles({0, 0, 90});
    parent->transform.SetLocalScale({2, 2, 1});
    child->transform.SetLocalPosition({1, 0, 0});
    // The parent's scale, rotation and position apply in that order: (1, 0) doubles to (2, 0),
    // turns by 90 degrees to (0, 2), then moves by (2, 0) to (2, 2).
    const Vec3 world = child->transform.position();
    EXPECT_NEAR(world.x, 2.0f, 1e-5f);
    EXPECT_NEAR(world.y, 2.0f, 1e-5f);
    child->transform.SetPosition({0, 0, 0});
    // The same steps undone in reverse: the world origin less (2, 0) is (-2, 0), turned back by 90
    // degrees it is (0, 2), and halved it is (0, 1).
    const Vec3 local = child->transform.localPosition();
    EXPECT_NEAR(local.x, 0.0f, 1e-5f);
    EXPECT_NEAR(local.y, 1.0f, 1e-5f);
    EXPECT_NEAR(child->transform.eulerAngles().z, 90.0f, 1e-4f);
    // Re-parenting keeps the world pose.
    child->transform.SetParent(nullptr);
    EXPECT_NEAR(child->transform.position().x, 0.0f, 1e-5f);
    // With no parent, the local values must take over what the parent supplied: its 90 degree turn
    // and its scale of 2.
    EXPECT_NEAR(child->transform.localEulerAngles().z, 90.0f, 1e-4f);
    EXPECT_NEAR(child->transform.localScale().x, 2.0f, 1e-5f);
}

// World values read once are remembered; every change above or at a
// transform must show in the next read, bit for bit what a chain built fresh
// with the same local values gives (that one never read before the change).
TEST(Transform, RememberedWorldValuesFollowEveryChangeInTheChain) {
    testing_support::TestEngine t;
    struct Chain {
        GameObject* top = nullptr;
        GameObject* middle = nullptr;
        GameObject* leaf = nullptr;
    };
    GameObject* other = nullptr;
    std::vector<Chain> chains;
    // Gives every chain the same local values, so two chains differ only in when they were read.
    // Parents are created first because each child needs its parent's transform.
    auto makeChain = [](Scene& s) {
        Chain c;
        c.top = s.CreateGameObject("top");
        c.middle = s.CreateGameObject("middle", &c.top->transform);
        c.leaf = s.CreateGameObject("leaf", &c.middle->transform);
        c.top->transform.SetLocalPosition({1, 2, 0});
        c.top->transform.SetLocalEulerAngles({0, 0, 30});
        c.middle->transform.SetLocalPosition({0.5f, -1, 0});
        c.middle->transform.SetLocalEulerAngles({0, 0, -75});
        c.leaf->transform.SetLocalPosition({0, -0.25f, 0});
        return c;
    };
    Scene* scene = nullptr;
    t.Load([&](Scene& s) {
        scene = &s;
        // Serves as the new parent for both chains of a case. No change alters its own pose, so
        // both chains meet it in the same state.
        other = s.CreateGameObject("other");
        other->transform.SetLocalPosition({-3, 4, 0});
        other->transform.SetLocalEulerAngles({0, 0, 12});
    });
    using Change = void (*)(Chain&, GameObject& other);
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and can only reach the chain
        // and object passed in. That lets one change run on both chains.
        Change change;
    };
    const Case cases[] = {
        {"top moved", [](Chain& c, GameObject&) { c.top->transform.SetLocalPosition({-2, 7, 0}); }},
        {"top turned", [](Chain& c, GameObject&) { c.top->transform.SetLocalEulerAngles({0, 0, 181}); }},
        {"top scaled", [](Chain& c, GameObject&) { c.top->transform.SetLocalScale({2, 0.5f, 1}); }},
        {"middle turned in the world", [](Chain& c, GameObject&) { c.middle->transform.SetEulerAngles({0, 0, 44}); }},
        {"middle tilted", [](Chain& c, GameObject&) { c.middle->transform.SetLocalEulerAngles({10, 20, 5}); }},
        {"middle moved to another parent",
         [](Chain& c, GameObject& o) { c.middle->transform.SetParent(&o.transform, false); }},
        {"middle moved keeping its pose", [](Chain& c, GameObject& o) { c.middle->transform.SetParent(&o.transform); }},
        {"leaf placed in the world", [](Chain& c, GameObject&) { c.leaf->transform.SetPosition({5, 5, 0}); }},
        {"leaf made a root", [](Chain& c, GameObject&) { c.leaf->transform.SetParent(nullptr); }},
    };
    // Compares exactly, without a tolerance: both chains go through the same arithmetic, so even a
    // last-bit difference counts as a failure.
    auto expectSame = [](const Transform& got, const Transform& want, const char* name) {
        SCOPED_TRACE(name);
        EXPECT_EQ(got.position(), want.position());
        EXPECT_EQ(got.eulerAngles(), want.eulerAngles());
        EXPECT_EQ(got.TransformDirection({0, -1, 0}), want.TransformDirection({0, -1, 0}));
        EXPECT_EQ(got.TransformPoint({1, 1, 0}), want.TransformPoint({1, 1, 0}));
        EXPECT_EQ(got.InverseTransformPoint({1, 1, 0}), want.InverseTransformPoint({1, 1, 0}));
        EXPECT_EQ(got.lossyScale(), want.lossyScale());
    };
    for (const Case& c : cases) {
        Chain read = makeChain(*scene);
        // Every level read, so each remembers its values before the change.
        for (GameObject* o : {read.top, read.middle, read.leaf}) {
            (void)o->transform.position();
            (void)o->transform.eulerAngles();
            (void)o->transform.TransformDirection({0, 1, 0});
        }
        c.change(read, *other);
        // Built and changed without the reads done above, so its first reads by this loop come
        // after the change.
        Chain fresh = makeChain(*scene);
        c.change(fresh, *other);
        expectSame(read.leaf->transform, fresh.leaf->transform, c.name);
        expectSame(read.middle->transform, fresh.middle->transform, c.name);
        // Read again after a second change: the remembered values are
        // forgotten each time, not only the first.
        read.top->transform.SetLocalPosition({0.125f, 0, 0});
        // Some cases have taken the leaf out from under top by now. There this move must leave the
        // leaf's values alone, in both chains alike.
        fresh.top->transform.SetLocalPosition({0.125f, 0, 0});
        expectSame(read.leaf->transform, fresh.leaf->transform, c.name);
    }
}

// A mirroring system keeps a transform's chain version and compares it later:
// the version must take a value it never had on every change at or above the
// transform, re-parentings included (onto a fresh chain whose versions add up
// to less, and back), and keep its value through changes elsewhere.
TEST(Transform, ChainVersionTakesANewValueOnEveryChangeAbove) {
    testing_support::TestEngine t;
    Scene& scene = t.Load([](Scene&) {});
    GameObject* top = scene.CreateGameObject("top");
    GameObject* middle = scene.CreateGameObject("middle", &top->transform);
    GameObject* leaf = scene.CreateGameObject("leaf", &middle->transform);
    GameObject* fresh = scene.CreateGameObject("fresh");
    // Shares top with the leaf but is not above it, so moving it must not touch the leaf's
    // version.
    GameObject* sibling = scene.CreateGameObject("sibling", &top->transform);
    // Many changes above the leaf, so its chain adds up to more than the
    // fresh root's.
    for (int i = 0; i < 20; ++i) top->transform.SetLocalPosition({static_cast<float>(i), 0, 0});
    using Change = void (*)(GameObject& top, GameObject& middle, GameObject& leaf, GameObject& fresh);
    struct Case {
        const char* name;
        Change change;
        // Whether the change reaches the leaf's chain, and so whether its version must differ
        // afterwards.
        bool moves;
    };
    // The order matters, because all cases act on the same objects. "fresh root moved" counts only
    // while the leaf hangs under fresh, and "top moved, no longer above" needs middle to have been
    // made a root just before.
    const Case cases[] = {
        {"top moved", [](GameObject& tp, GameObject&, GameObject&, GameObject&) { tp.transform.SetLocalPosition({1, 1, 0}); }, true},
        {"middle scaled", [](GameObject&, GameObject& m, GameObject&, GameObject&) { m.transform.SetLocalScale({2, 2, 1}); }, true},
        {"leaf turned", [](GameObject&, GameObject&, GameObject& l, GameObject&) { l.transform.SetLocalEulerAngles({0, 0, 9}); }, true},
        {"leaf onto the fresh root", [](GameObject&, GameObject&, GameObject& l, GameObject& f) { l.transform.SetParent(&f.transform, false); }, true},
        {"fresh root moved", [](GameObject&, GameObject&, GameObject&, GameObject& f) { f.transform.SetLocalPosition({0, 3, 0}); }, true},
        {"leaf back under middle", [](GameObject&, GameObject& m, GameObject& l, GameObject&) { l.transform.SetParent(&m.transform); }, true},
        {"middle made a root", [](GameObject&, GameObject& m, GameObject&, GameObject&) { m.transform.SetParent(nullptr, false); }, true},
        {"top moved, no longer above", [](GameObject& tp, GameObject&, GameObject&, GameObject&) { tp.transform.SetLocalPosition({4, 4, 0}); }, false},
        {"middle under top again", [](GameObject& tp, GameObject& m, GameObject&, GameObject&) { m.transform.SetParent(&tp.transform, false); }, true},
    };
    // Starts with the version before any case, so a return to that one is caught too.
    std::vector<uint32_t> seen{leaf->transform.chainVersion()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t before = leaf->transform.chainVersion();
        c.change(*top, *middle, *leaf, *fresh);
        // A change beside the leaf's chain moves nothing.
        sibling->transform.SetLocalPosition({0, static_cast<float>(seen.size()), 0});
        const uint32_t after = leaf->transform.chainVersion();
        if (!c.moves) {
            EXPECT_EQ(after, before);
            continue;
        }
        // Looks through all earlier versions, not just the previous one: moving the leaf to fresh
        // and back could bring up a number from several cases ago.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), after), 0) << "the chain version went back to " << after;
        seen.push_back(after);
    }
}
