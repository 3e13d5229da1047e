#pragma once

#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"

namespace testing_support {

/// An engine fixture for physics tests: fresh physics settings, lookups by name and whole fixed steps.
class PhysicsFixture : public EngineFixture {
protected:
    void SetUp() override { engine::Physics::ResetSettings(); }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::Physics::ResetSettings();
    }
    engine::GameObject* Obj(const char* name) { return Active()->FindObject(name); }
    /// Runs n frames of one fixed step each (0.02 s).
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            Eng().Tick(0.02f);
    }
};

}  // namespace testing_support
