#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/ComponentCast.h"

using namespace eng;

namespace {

// A base that is not a component, laid out before the Component part, so
// the component's address and the derived class's differ.
struct Payload {
    virtual ~Payload() = default;
    double data[3] = {1.0, 2.0, 3.0};
};

struct Base : Component {};
struct Derived : Base {};
// The Component part sits after Payload: a cast from Component to Mixed
// moves the pointer back.
struct Mixed : Payload, Base {};
struct MixedMore : Mixed {};
struct Other : Component {};

// Many classes, more than the memo has slots, so classes share home slots,
// are kept further along, and some find no room at all.
template <int N>
struct Numbered : Base {};

template <int... N>
void AddNumbered(std::vector<std::unique_ptr<Component>>& out, std::integer_sequence<int, N...>) {
    (out.push_back(std::make_unique<Numbered<N>>()), ...);
}

std::vector<std::unique_ptr<Component>> Zoo() {
    std::vector<std::unique_ptr<Component>> zoo;
    zoo.push_back(std::make_unique<Base>());
    zoo.push_back(std::make_unique<Derived>());
    zoo.push_back(std::make_unique<Mixed>());
    zoo.push_back(std::make_unique<MixedMore>());
    zoo.push_back(std::make_unique<Other>());
    AddNumbered(zoo, std::make_integer_sequence<int, 300>{});
    return zoo;
}

template <typename T>
void ExpectSameAsDynamicCast(const std::vector<std::unique_ptr<Component>>& zoo) {
    for (const auto& c : zoo) {
        EXPECT_EQ(ComponentCast<T>(c.get()), dynamic_cast<T*>(c.get())) << typeid(*c).name() << " as " << typeid(T).name();
        const Component* constant = c.get();
        EXPECT_EQ(ComponentCast<T>(constant), dynamic_cast<const T*>(constant));
    }
}

TEST(ComponentCastTest, AgreesWithDynamicCastColdWarmAndWithItsTableFull) {
    const auto zoo = Zoo();
    // The first round fills the memo, the second reads it; the classes that
    // found no room are answered without it both times.
    for (int round = 0; round < 2; ++round) {
        ExpectSameAsDynamicCast<Base>(zoo);
        ExpectSameAsDynamicCast<Derived>(zoo);
        ExpectSameAsDynamicCast<Mixed>(zoo);
        ExpectSameAsDynamicCast<MixedMore>(zoo);
        ExpectSameAsDynamicCast<Other>(zoo);
        ExpectSameAsDynamicCast<Numbered<7>>(zoo);
        ExpectSameAsDynamicCast<Component>(zoo);
    }
    Component* none = nullptr;
    EXPECT_EQ(ComponentCast<Base>(none), nullptr);
}

TEST(ComponentCastTest, AMixedClassIsFoundAtItsOwnAddressNotTheComponentsOne) {
    Mixed mixed;
    Component* asComponent = &mixed;
    ASSERT_NE(static_cast<void*>(asComponent), static_cast<void*>(&mixed));
    for (int i = 0; i < 2; ++i) {
        Mixed* back = ComponentCast<Mixed>(asComponent);
        ASSERT_EQ(back, &mixed);
        EXPECT_EQ(back->data[2], 3.0);
    }
}

}  // namespace
