#include "engine/physics/simulation_world.h"

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::detail::SimulationWorld;

// Bullet's own world with the engine's bounds rule (a fixed object's bounds are set when it is
// placed, not at every step; that rule changes where the broad phase keeps fixed proxies, so
// Bullet's unmodified step is not the reference): every other pass is Bullet's.
struct BoundsOnlyWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* object = m_collisionObjects[i];
            if (!SimulationWorld::Fixed(*object) && (m_forceUpdateAllAabbs || object->isActive()))
                updateSingleAabb(object);
        }
    }
};

// One Bullet world of the given kind with its parts.
template <typename World>
struct Rig {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape slab{btVector3(50.0f, 0.5f, 50.0f)};
    std::vector<std::unique_ptr<btCollisionObject>> fixed;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    Rig() { world.setGravity(btVector3(0.0f, -9.81f, 0.0f)); }
    ~Rig() {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        for (auto& object : fixed) {
            if (object->getBroadphaseHandle())
                world.removeCollisionObject(object.get());
        }
    }

    btCollisionObject* AddFixed(const btVector3& at, btCollisionShape* shape) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape);
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.addCollisionObject(object.get(), btBroadphaseProxy::DefaultFilter,
                                 btBroadphaseProxy::AllFilter);
        world.updateSingleAabb(object.get());
        fixed.push_back(std::move(object));
        return fixed.back().get();
    }

    btRigidBody* AddBody(const btVector3& at, float mass) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f)
            box.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &box, inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion(0.1f, 0.2f, 0.0f), at));
        if (mass == 0.0f) {
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
        }
        world.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        bodies.push_back(std::move(body));
        return bodies.back().get();
    }

    // Obstacles, falling boxes that land on them and on each other and fall asleep, a kinematic
    // pusher; on the way a fixed obstacle leaves (the world's array is reordered) and one joins.
    void Build() {
        AddFixed({0.0f, -0.5f, 0.0f}, &slab);
        for (int i = 0; i < 12; ++i)
            AddFixed({static_cast<float>(i % 4) * 3.0f - 4.5f, 0.5f, static_cast<float>(i / 4) * 3.0f - 3.0f},
                     &box);
        for (int i = 0; i < 10; ++i)
            AddBody({static_cast<float>(i % 5) * 1.3f - 3.0f, 3.0f + static_cast<float>(i), 0.2f * i - 1.0f},
                    2.0f);
        AddBody({-8.0f, 0.5f, 0.0f}, 0.0f);
    }

    void Step(int step) {
        btRigidBody& pusher = *bodies.back();
        btTransform pose = pusher.getWorldTransform();
        pose.setOrigin(pose.getOrigin() + btVector3(0.02f, 0.0f, 0.0f));
        pusher.setWorldTransform(pose);
        if (step == 60)
            world.removeCollisionObject(fixed[3].get());
        if (step == 90)
            AddFixed({1.0f, 0.5f, 6.0f}, &box);
        world.stepSimulation(0.02f, 0, 0.02f);
    }
};

bool SameBits(const btTransform& a, const btTransform& b) {
    btTransformFloatData x{}, y{};
    a.serializeFloat(x);
    b.serializeFloat(y);
    return std::memcmp(&x, &y, sizeof x) == 0;
}

}  // namespace

// Leaving the fixed objects out of Bullet's passes must change nothing Bullet computes: every
// body's pose and sleep, step by step, and every object's island marks.
TEST(SimulationWorld, StepsAsBulletsOwnPassesStepBitForBit) {
    Rig<BoundsOnlyWorld> theirs;
    Rig<SimulationWorld> ours;
    theirs.Build();
    ours.Build();
    int slept = 0;
    for (int step = 0; step < 400; ++step) {
        theirs.Step(step);
        ours.Step(step);
        ASSERT_EQ(theirs.world.getNumCollisionObjects(), ours.world.getNumCollisionObjects());
        for (std::size_t i = 0; i < theirs.bodies.size(); ++i) {
            const btRigidBody& a = *theirs.bodies[i];
            const btRigidBody& b = *ours.bodies[i];
            ASSERT_TRUE(SameBits(a.getWorldTransform(), b.getWorldTransform()))
                << "body " << i << " step " << step;
            ASSERT_EQ(a.getActivationState(), b.getActivationState()) << "body " << i << " step " << step;
            ASSERT_EQ(a.getIslandTag(), b.getIslandTag()) << "body " << i << " step " << step;
            slept += a.getActivationState() == ISLAND_SLEEPING ? 1 : 0;
        }
        for (int i = 0; i < theirs.world.getNumCollisionObjects(); ++i) {
            const btCollisionObject& a = *theirs.world.getCollisionObjectArray()[i];
            const btCollisionObject& b = *ours.world.getCollisionObjectArray()[i];
            ASSERT_EQ(a.getIslandTag(), b.getIslandTag()) << "object " << i << " step " << step;
            ASSERT_EQ(a.getCompanionId(), b.getCompanionId()) << "object " << i << " step " << step;
            ASSERT_EQ(a.getHitFraction(), b.getHitFraction()) << "object " << i << " step " << step;
        }
    }
    EXPECT_GT(slept, 0) << "the boxes should come to rest and sleep on the way";
}
