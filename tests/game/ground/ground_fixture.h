#pragma once

#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/shader_registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/ground/furrow_object.h"
#include "game/ground/procedural_plane_mesh.h"
#include "tests/support/engine_fixture.h"

namespace ground_testing {

/// What a test ground object is made of.
struct GroundSpec {
    game::PlaneMeshSettings plane{};
    glm::vec3 position{0.0f};
    glm::vec3 scale{1.0f};
    bool renderer = true;
    bool material = true;
    /// Sets the surface's fields before it wakes; null = no surface component.
    std::function<void(game::Furrow_Object&)> configure = [](game::Furrow_Object&) {};
    /// Runs on the object before the surface is added (extra components).
    std::function<void(engine::GameObject&)> prepare = [](engine::GameObject&) {};
};

/// A ground object named "ground" with a plane mesh, a renderer with a "Standard" material, and a
/// surface configured by the spec. Runs inside a scene builder, so the surface wakes with the scene.
inline engine::GameObject* BuildGround(engine::Scene& scene, const GroundSpec& spec) {
    engine::GameObject* ground = scene.CreateObject("ground");
    ground->GetTransform()->SetPosition(spec.position);
    ground->GetTransform()->SetLocalScale(spec.scale);
    ground->AddComponent<engine::MeshFilter>()->SetSharedMesh(
        std::make_shared<engine::Mesh>(game::GeneratePlaneMesh(spec.plane)));
    if (spec.renderer) {
        auto* renderer = ground->AddComponent<engine::MeshRenderer>();
        if (spec.material) {
            renderer->SetSharedMaterial(engine::Material::Create(engine::ShaderRegistry::kStandard));
        }
    }
    spec.prepare(*ground);
    if (spec.configure) {
        spec.configure(*ground->AddComponent<game::Furrow_Object>());
    }
    return ground;
}

/// Engine fixture with one scene holding one ground object.
class GroundFixture : public testing_support::EngineFixture {
protected:
    game::Furrow_Object* StartGround(
        const GroundSpec& spec, std::function<void(engine::Scene&)> more = [](engine::Scene&) {}) {
        StartEngine({[spec, more](engine::Scene& s) {
            BuildGround(s, spec);
            more(s);
        }});
        return Surface();
    }
    engine::GameObject* Ground() const { return mEngine->Scenes().ActiveScene()->FindObject("ground"); }
    game::Furrow_Object* Surface() const {
        engine::GameObject* g = Ground();
        return g ? g->GetComponent<game::Furrow_Object>() : nullptr;
    }
};

/// A vertex-mode surface spec on a plane of `res` × `res` vertices over `side` × `side` units.
inline GroundSpec VertexGround(int res, float side, std::function<void(game::Furrow_Object&)> more = {}) {
    GroundSpec spec;
    spec.plane.Plane_resX = res;
    spec.plane.Plane_length = side;
    spec.plane.Plane_width = side;
    spec.configure = [more](game::Furrow_Object& f) {
        f.frw_UseShaderType = false;
        if (more) {
            more(f);
        }
    };
    return spec;
}

/// A texture-mode surface spec (the default mode).
inline GroundSpec CanvasGround(std::function<void(game::Furrow_Object&)> more = {}) {
    GroundSpec spec;
    spec.configure = [more](game::Furrow_Object& f) {
        f.frw_UseShaderType = true;
        if (more) {
            more(f);
        }
    };
    return spec;
}

}  // namespace ground_testing
