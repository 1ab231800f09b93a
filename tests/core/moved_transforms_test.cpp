// The list of moved transforms a mirroring system keeps: which changes list
// a watched transform, that it is listed once until the list is taken, and
// that a transform destroyed or unwatched while listed leaves the list.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "support/TestScene.h"

using namespace eng;

namespace {

// Three nested objects, root above middle above leaf, with other standing apart as the unrelated
// object or the new parent. No transform is watched at first, so each test picks its own watches.
struct Chain {
    testing_support::TestEngine t;
    Scene* scene = nullptr;
    GameObject* root = nullptr;
    GameObject* middle = nullptr;
    GameObject* leaf = nullptr;
    GameObject* other = nullptr;
    MovedTransforms list;

    Chain() {
        scene = &t.Load([](Scene&) {});
        root = scene->CreateGameObject("root");
        middle = scene->CreateGameObject("middle", &root->transform);
        leaf = scene->CreateGameObject("leaf", &middle->transform);
        other = scene->CreateGameObject("other");
    }

    // Take hands over the listed transforms and empties the list, so each call reports only what
    // was listed since the last one. The names keep the list's order, which lets the tests check
    // order as well as membership. Each name is read through the transform's gameObject, so the
    // listed objects must still exist.
    std::vector<std::string> Taken() {
        std::vector<std::string> names;
        for (Transform* tr : list.Take()) names.push_back(tr->gameObject->name);
        return names;
    }
};

}  // namespace

TEST(MovedTransforms, AWatchedTransformIsListedByTheChangesItsScopeFollows) {
    using Names = std::vector<std::string>;
    // One change made to a watched leaf, and the names the list must hold afterwards. An empty
    // listed means that the change must not reach the list.
    struct Case {
        const char* change;
        WatchScope scope;
        std::function<void(Chain&)> apply;
        Names listed;
    };
    const std::vector<Case> cases = {
        {"its own position", WatchScope::OwnValues,
         [](Chain& c) { c.leaf->transform.SetLocalPosition({1, 0, 0}); }, {"leaf"}},
        {"its own scale", WatchScope::WorldPose, [](Chain& c) { c.leaf->transform.SetLocalScale({2, 2, 1}); },
         {"leaf"}},
        {"a grandparent, watching the world pose", WatchScope::WorldPose,
         [](Chain& c) { c.root->transform.SetLocalEulerAngles({0, 0, 30}); }, {"leaf"}},
        {"a grandparent, watching its own values", WatchScope::OwnValues,
         [](Chain& c) { c.root->transform.SetLocalEulerAngles({0, 0, 30}); }, {}},
        {"a new parent, watching its own values", WatchScope::OwnValues,
         [](Chain& c) { c.leaf->transform.SetParent(&c.other->transform); }, {"leaf"}},
        {"an unrelated object", WatchScope::WorldPose,
         [](Chain& c) { c.other->transform.SetLocalPosition({0, 4, 0}); }, {}},
        {"two changes in a row, listed once", WatchScope::WorldPose,
         [](Chain& c) {
             // Either change alone would list leaf, the first as its own and the second through
             // its parent. The expected single name shows that the second finds it already listed.
             c.leaf->transform.SetLocalPosition({1, 0, 0});
             c.middle->transform.SetLocalPosition({0, 1, 0});
         },
         {"leaf"}},
        {"a write of the watcher itself", WatchScope::WorldPose,
         [](Chain& c) { c.leaf->transform.WriteAsWatcher([](Transform& t) { t.SetLocalPosition({3, 0, 0}); }); },
         {}},
    };
    for (const Case& c : cases) {
        // Each case builds its own chain, so a listing or a new parent from one case can't affect
        // the next.
        Chain chain;
        int tag = 0;
        // The watch begins before the change, and beginning it lists nothing by itself: the cases
        // that expect no names would fail otherwise.
        chain.leaf->transform.Watch(&chain.list, c.scope, &tag);
        c.apply(chain);
        EXPECT_EQ(chain.Taken(), c.listed) << c.change;
        // Only the tag's address matters. The transform must still return it after each change,
        // including the move to a new parent.
        EXPECT_EQ(chain.leaf->transform.watchTag(), &tag) << c.change;
    }
}

TEST(MovedTransforms, TakingTheListLetsATransformJoinAgainInTheOrderOfItsChanges) {
    Chain c;
    c.leaf->transform.Watch(&c.list, WatchScope::WorldPose, nullptr);
    c.other->transform.Watch(&c.list, WatchScope::WorldPose, nullptr);
    c.other->transform.SetLocalPosition({1, 0, 0});
    c.leaf->transform.SetLocalPosition({1, 0, 0});
    // This second change of other neither adds an entry nor moves it to the back. The order stays
    // that of the first changes since the last take: other, then leaf.
    c.other->transform.SetLocalPosition({2, 0, 0});
    EXPECT_EQ(c.Taken(), (std::vector<std::string>{"other", "leaf"}));
    EXPECT_TRUE(c.list.empty());

    // A write of the watcher leaves a listed transform where it is.
    c.leaf->transform.SetLocalPosition({2, 0, 0});
    c.leaf->transform.WriteAsWatcher([](Transform& t) { t.SetLocalPosition({3, 0, 0}); });
    // The leaf has been listed since its move to 2, so this change adds nothing, and it still
    // comes out once, ahead of other.
    c.leaf->transform.SetLocalPosition({4, 0, 0});
    // MarkMoved lists a watched transform without any of its values being set.
    c.other->transform.MarkMoved();
    EXPECT_EQ(c.Taken(), (std::vector<std::string>{"leaf", "other"}));
}

TEST(MovedTransforms, ATransformLeavesTheListWhenUnwatchedOrDestroyed) {
    Chain c;
    c.leaf->transform.Watch(&c.list, WatchScope::WorldPose, nullptr);
    c.middle->transform.Watch(&c.list, WatchScope::WorldPose, nullptr);
    c.other->transform.Watch(&c.list, WatchScope::WorldPose, nullptr);
    // Moving root lists both middle and leaf, since each watches its world pose from below it.
    // With the change of other on the next line, that makes three.
    c.root->transform.SetLocalPosition({1, 0, 0});
    c.other->transform.SetLocalPosition({1, 0, 0});
    // The later counts start from these three entries, so the test stops here if they are not
    // there.
    ASSERT_EQ(c.list.size(), 3u);

    // Another list takes it off this one; no list at all does too.
    MovedTransforms second;
    c.middle->transform.Watch(&second, WatchScope::WorldPose, nullptr);
    c.other->transform.Watch(nullptr, WatchScope::WorldPose, nullptr);
    // With no list watching it, this change of other has nowhere to be recorded. Of the three
    // entries only leaf remains, as middle and other have left.
    c.other->transform.SetLocalPosition({2, 0, 0});
    EXPECT_EQ(c.list.size(), 1u);
    EXPECT_TRUE(second.empty()) << "it joins the new list at its next change";
    // This lists middle in second. The leaf below it moves too, but it belongs to the first list
    // and is already there, so second holds just one.
    c.middle->transform.SetLocalPosition({0, 2, 0});
    EXPECT_EQ(second.size(), 1u);

    // A destroyed object's transform leaves the list at once.
    c.scene->Destroy(c.root);
    // Destroying root takes its descendants along, which empties both lists: leaf leaves the first
    // one and middle leaves second.
    c.scene->ProcessDestroys();
    EXPECT_TRUE(c.list.empty());
    EXPECT_TRUE(second.empty());
}

TEST(MovedTransforms, AListGoneBeforeItsTransformsLeavesThemUnlisted) {
    Chain c;
    {
        MovedTransforms shortLived;
        c.leaf->transform.Watch(&shortLived, WatchScope::WorldPose, nullptr);
        c.leaf->transform.SetLocalPosition({1, 0, 0});
        // Its watcher lets it go before the list goes, as the physics world does.
        c.leaf->transform.Watch(nullptr, WatchScope::WorldPose, nullptr);
    }
    // The list no longer exists here, so this change must not try to reach it. The watch ended
    // inside the block, which leaves watchedBy null.
    c.leaf->transform.SetLocalPosition({2, 0, 0});
    EXPECT_EQ(c.leaf->transform.watchedBy(), nullptr);
}

// The ancestors that list a transform watched for its world pose are those
// above it now: after a re-parenting, a change of the watch and the end of it.
TEST(MovedTransforms, OnlyTheCurrentAncestorsOfAWorldPoseWatchListIt) {
    using Names = std::vector<std::string>;
    // One chain serves all the steps, so each step starts from the parents and watches the earlier
    // ones left. Their order can't be changed without working out the expected names again.
    Chain c;
    c.leaf->transform.Watch(&c.list, WatchScope::WorldPose, nullptr);
    struct Step {
        const char* change;
        std::function<void()> apply;
        Names listed;
    };
    const std::vector<Step> steps = {
        {"its grandparent moves", [&] { c.root->transform.SetLocalPosition({1, 0, 0}); }, {"leaf"}},
        {"it moves under another object", [&] { c.leaf->transform.SetParent(&c.other->transform); }, {"leaf"}},
        {"its old grandparent moves", [&] { c.root->transform.SetLocalPosition({2, 0, 0}); }, {}},
        {"its new parent moves", [&] { c.other->transform.SetLocalPosition({0, 2, 0}); }, {"leaf"}},
        {"its watch follows its own values only",
         [&] { c.leaf->transform.Watch(&c.list, WatchScope::OwnValues, nullptr); }, {}},
        {"its new parent moves again", [&] { c.other->transform.SetLocalPosition({0, 3, 0}); }, {}},
        {"its watch follows its world pose again",
         [&] { c.leaf->transform.Watch(&c.list, WatchScope::WorldPose, nullptr); }, {}},
        {"its parent turns", [&] { c.other->transform.SetLocalEulerAngles({0, 0, 45}); }, {"leaf"}},
        {"the watch ends", [&] { c.leaf->transform.Watch(nullptr, WatchScope::WorldPose, nullptr); }, {}},
        {"new watches above and below its parent",
         [&] {
             c.root->transform.Watch(&c.list, WatchScope::WorldPose, nullptr);
             c.other->transform.SetParent(&c.root->transform);
             // The leaf is watched only after other has gone under root, so that re-parenting
             // lists nothing. The chain is now root, other, leaf, and the next step's move of root
             // must list root and then leaf through the unwatched other.
             c.leaf->transform.Watch(&c.list, WatchScope::WorldPose, nullptr);
         },
         {}},
        {"the top of the chain moves", [&] { c.root->transform.SetLocalPosition({5, 0, 0}); }, {"root", "leaf"}},
    };
    for (const Step& s : steps) {
        s.apply();
        // Taking the list after each step empties it, so a name seen here was listed by this step
        // alone.
        EXPECT_EQ(c.Taken(), s.listed) << s.change;
    }
}
