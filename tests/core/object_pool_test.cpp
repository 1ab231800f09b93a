#include <gtest/gtest.h>

#include <thread>

#include "engine/core/ObjectPool.h"
#include "support/TestScene.h"

using namespace eng;
using testing_support::TestEngine;

namespace {

struct Marker : Component {
    int value = 0;
};

// A destroyed object's block is handed to the next object of its size: a
// Ref kept to the destroyed one must read empty all the same, and must not
// see the new object that now lives at the same address.
TEST(ObjectPoolTest, ARefToADestroyedObjectStaysEmptyWhenANewObjectTakesItsBlock) {
    TestEngine t;
    Scene& scene = t.Load([](Scene& s) { s.CreateGameObject("first")->AddComponent<Marker>()->value = 1; });
    GameObject* first = scene.Find("first");
    Ref<GameObject> oldObject(first);
    Ref<Marker> oldMarker(first->GetComponent<Marker>());
    const void* oldAddress = first;
    scene.Destroy(first);
    t.Frames(1);
    ASSERT_FALSE(oldObject);
    GameObject* second = scene.CreateGameObject("second");
    second->AddComponent<Marker>()->value = 2;
#if !defined(__SANITIZE_ADDRESS__)
    // The pool did reuse the block (without it the check below is weaker).
    EXPECT_EQ(static_cast<const void*>(second), oldAddress);
#endif
    EXPECT_FALSE(oldObject);
    EXPECT_FALSE(oldMarker);
    EXPECT_EQ(oldMarker.Get(), nullptr);
    EXPECT_EQ(second->GetComponent<Marker>()->value, 2);
}

// Blocks freed on a thread that ends are given back, and a thread that
// frees more than a list keeps returns the rest to the heap.
TEST(ObjectPoolTest, AThreadKeepsAtMostItsBoundAndStartsEmpty) {
    std::size_t heldThere = 0;
    std::size_t heldAtStart = 1;
    std::thread worker([&] {
        heldAtStart = object_pool::FreeBlocks();
        constexpr std::size_t kMany = object_pool::kMaxFreeBlocksPerClass + 100;
        std::vector<void*> blocks;
        for (std::size_t i = 0; i < kMany; ++i) blocks.push_back(object_pool::Allocate(48));
        for (void* b : blocks) object_pool::Release(b, 48);
        heldThere = object_pool::FreeBlocks();
    });
    worker.join();
    EXPECT_EQ(heldAtStart, 0u);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(heldThere, 0u);
#else
    EXPECT_EQ(heldThere, object_pool::kMaxFreeBlocksPerClass);
#endif
}

}  // namespace
