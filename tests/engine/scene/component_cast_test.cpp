#include "engine/scene/component_cast.h"

#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Plain : Component {};
struct Moving : Behaviour {};
struct Faster : Moving {};
// A base in front of Component, so that casts to it move the pointer.
struct Listener {
    virtual ~Listener() = default;
    int heard = 0;
};
struct Heard : Listener, Behaviour {};
struct HeardLater : Behaviour, Listener {};
// Many types: more than the memo has slots, so slots are shared and replaced.
template <int N>
struct Many : Component {};

template <int... N>
void AddMany(std::vector<std::unique_ptr<Component>>& out, std::integer_sequence<int, N...>) {
    (out.push_back(std::make_unique<Many<N>>()), ...);
}

template <class T>
void ExpectSameAsDynamicCast(const std::vector<std::unique_ptr<Component>>& components) {
    // Three rounds in changing order: first casts, remembered offsets, slots taken over.
    for (int round = 0; round < 3; ++round) {
        for (std::size_t k = 0; k < components.size(); ++k) {
            Component* c = components[round == 1 ? components.size() - 1 - k : k].get();
            EXPECT_EQ(ComponentCast<T>(c), dynamic_cast<T*>(c)) << typeid(*c).name() << " round " << round;
        }
    }
}

}  // namespace

TEST(ComponentCast, GivesWhatDynamicCastGivesForEveryTypeAndTarget) {
    std::vector<std::unique_ptr<Component>> components;
    for (int copy = 0; copy < 2; ++copy) {
        components.push_back(std::make_unique<Plain>());
        components.push_back(std::make_unique<Moving>());
        components.push_back(std::make_unique<Faster>());
        components.push_back(std::make_unique<Heard>());
        components.push_back(std::make_unique<HeardLater>());
    }
    AddMany(components, std::make_integer_sequence<int, 100>{});
    ExpectSameAsDynamicCast<Component>(components);
    ExpectSameAsDynamicCast<Behaviour>(components);
    ExpectSameAsDynamicCast<Moving>(components);
    ExpectSameAsDynamicCast<Faster>(components);
    ExpectSameAsDynamicCast<Listener>(components);
    ExpectSameAsDynamicCast<Heard>(components);
    ExpectSameAsDynamicCast<Many<7>>(components);
    EXPECT_EQ(ComponentCast<Behaviour>(nullptr), nullptr);
    // The offset found for one object of a type holds for the next one of that type.
    auto* heard = static_cast<Heard*>(components[3].get());
    auto* other = static_cast<Heard*>(components[8].get());
    EXPECT_EQ(ComponentCast<Listener>(heard), static_cast<Listener*>(heard));
    EXPECT_EQ(ComponentCast<Listener>(other), static_cast<Listener*>(other));
    EXPECT_NE(static_cast<void*>(ComponentCast<Listener>(other)),
              static_cast<void*>(static_cast<Component*>(other)))
        << "the cast moves the pointer";
}
