#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/graphics/texture2d.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/ground/furrow_track.h"
#include "game/ground/furrow_track_layer.h"
#include "platform/vehicle/vehicle_controller.h"
#include "tests/game/ground/ground_fixture.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/physics_builders.h"

namespace track_test {

/// A small opaque dark graphic.
inline std::shared_ptr<engine::Texture2D> TestGraphic(int side = 4) {
    auto t = engine::Texture2D::Create(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            t->SetPixel32(x, y, {40, 40, 40, 255});
    }
    return t;
}

/// A ground object "ground": a unit plane scaled to 10 × 10 at the origin, in texture mode with a
/// 128-pixel canvas (world (x, z) at texture coordinates (x / 10 + 0.5, z / 10 + 0.5)), or in
/// vertex mode with `vertexResolution` vertices per side.
inline engine::GameObject* TenByTenGround(engine::Scene& s, bool textureMode, int vertexResolution = 3) {
    ground_testing::GroundSpec spec = textureMode ? ground_testing::CanvasGround([](game::Furrow_Object& f) {
        f.frw_CanvasQuality = game::_frw_CanvasQuality::x128;
    })
                                                  : ground_testing::VertexGround(vertexResolution, 1.0f);
    spec.scale = {10, 1, 10};
    return ground_testing::BuildGround(s, spec);
}

/// The current vehicle: a body without gravity far from everything, so only emitters change it.
inline engine::Rigidbody* AddVehicle(engine::Scene& s) {
    engine::GameObject* v = s.CreateObject("vehicle");
    v->GetTransform()->SetPosition({500.0f, 500.0f, 500.0f});
    auto* body = v->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    v->AddComponent<platform::VehicleController>();
    return body;
}

/// Counts of a layer's events.
struct EventCounts {
    int detected = 0;
    int exit = 0;
};

/// Binds both events of a layer to the counts.
inline void Count(game::frw_TrackLayer& layer, const std::shared_ptr<EventCounts>& counts) {
    layer.frw_Event_SurfaceDetected.emplace();
    layer.frw_Event_SurfaceDetected->AddListener([counts] { ++counts->detected; });
    layer.frw_Event_SurfaceExit.emplace();
    layer.frw_Event_SurfaceExit->AddListener([counts] { ++counts->exit; });
}

/// A layer with a graphic and events on (entry mode).
inline game::frw_TrackLayer EventLayer(const std::shared_ptr<EventCounts>& counts) {
    game::frw_TrackLayer layer;
    layer.frw_TrackName = "test";
    layer.frw_TrackGraphic = TestGraphic();
    layer.frw_EnableEvents = true;
    Count(layer, counts);
    return layer;
}

/// The main camera at a point looking straight down (its up axis is world +z).
inline engine::Camera* AddTopCamera(engine::Scene& s, const glm::vec3& position) {
    engine::GameObject* o = s.CreateObject("camera");
    o->SetTag("MainCamera");
    o->GetTransform()->SetPositionAndRotation(position, engine::EulerToQuat({90.0f, 0.0f, 0.0f}));
    return o->AddComponent<engine::Camera>();
}

/// Engine fixture with scripted input and default physics settings.
class TrackFixture : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        engine::Physics::ResetSettings();
        engine::Screen::Reset();
        engine::Input::SetSource(mInput);
    }
    void TearDown() override {
        testing_support::EngineFixture::TearDown();
        engine::Input::SetSource(nullptr);
    }
    /// Starts a fresh engine (dropping a running one first, as only one runs at a time).
    void Restart(Builder builder) {
        mEngine.reset();
        StartEngine({std::move(builder)});
    }
    engine::GameObject* Obj(const char* name) { return Active()->FindObject(name); }
    template <class T>
    T* Comp(const char* name) {
        return Obj(name)->GetComponent<T>();
    }
    engine::Rigidbody* Vehicle() { return Comp<engine::Rigidbody>("vehicle"); }
    /// A screen point over a world point for the main camera.
    glm::vec2 ScreenOver(const glm::vec3& world) {
        return glm::vec2(engine::Camera::Main()->WorldToScreenPoint(world));
    }

    std::shared_ptr<engine::ScriptedInput> mInput = std::make_shared<engine::ScriptedInput>();
};

}  // namespace track_test
