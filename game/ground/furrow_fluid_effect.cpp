/*
 * One component plays two roles here: it animates the object it sits on, and as a template it
 * produces copies that do the same. The spawn operations make a copy, adjust it and hand it to
 * Launch, which prepares it and starts the coroutine. That coroutine does the motion, fade and
 * scaling, paced by a private speed that drag wears down. Adjustments must be made before Launch,
 * because preparation and the first step read them at once.
 */
#include "game/ground/furrow_fluid_effect.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/graphics/material.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "game/ground/furrow_track.h"
#include "game/ground/furrow_yaw.h"

namespace game {

namespace {

constexpr const char* kOpacity = "_Opacity";

}  // namespace

void Furrow_FluidEffect::Start() {
    RunStartBehaviour();
}

// Takes the working speed from the setting, so drag wears down mFluidSpeed and leaves FluidSpeed
// intact. Without a Furrow_Track on the same object it logs and returns before a brush is copied
// or a simulation started.
void Furrow_FluidEffect::RunStartBehaviour() {
    mFluidSpeed = FluidSpeed;
    mTrack = GetGameObject()->GetComponent<Furrow_Track>();
    Furrow_Track* track = mTrack.Get();
    if (!track) {
        engine::Log::Error("Fluid Effect - Furrow is very required!");
        return;
    }
    for (frw_TrackLayer& layer : track->TrackLayer) {
        // Each fluid fades a brush of its own, never the template's shared one.
        if (layer.frw_TrackBrush)
            layer.frw_TrackBrush = std::make_shared<engine::Material>(*layer.frw_TrackBrush);
        layer.frw_FixObjectScaleWithTrackSize = true;
    }
    if (StartFluidOnStart)
        StartCoroutine(FluidSimulation());
}

void Furrow_FluidEffect::PUBLIC_SimulateFluid() {
    StartCoroutine(FluidSimulation());
}

void Furrow_FluidEffect::PUBLIC_SimulateFluid(const glm::vec3&, const glm::quat&) {
    PUBLIC_SimulateFluid();
}

void Furrow_FluidEffect::PUBLIC_SimulateFluid(const glm::vec3&, const glm::quat&, float, float, float,
                                              float) {
    PUBLIC_SimulateFluid();
}

engine::Routine Furrow_FluidEffect::FluidSimulation() {
    if (!mTrack)
        co_return;
    float LifeTime = 0.0f;
    engine::Transform* t = GetTransform();
    t->SetLocalScale(glm::vec3(1.0f) * FluidStartSize);
    // Ends on whichever runs out first. With the defaults, 12 units per second losing 2 per second
    // would last 6 seconds, so the 5 second lifetime ends it at a speed of about 2.
    while (!(LifeTime > FluidLifeTime) && mFluidSpeed > 0.0f) {
        const float dt = engine::Time::DeltaTime();
        if (!priv_ScaleOnly)
            t->SetPosition(t->Position() + t->Forward() * mFluidSpeed * dt);
        // Speed decays in scale-only mode too, since it also paces the scaling below and can end
        // the loop.
        mFluidSpeed -= dt * FluidDrag;
        if (Furrow_Track* track = mTrack.Get()) {
            for (frw_TrackLayer& layer : track->TrackLayer) {
                engine::Material* brush = layer.frw_TrackBrush.get();
                if (brush && brush->HasProperty(kOpacity)) {
                    const float faded = brush->GetFloat(kOpacity) - dt * FluidBrushSpeedOpacity;
                    brush->SetFloat(kOpacity, std::clamp(faded, 0.0f, 1.0f));
                }
            }
        }
        // The share of the remaining scale gap closed this frame: at dt 0.02 and speed 11.96 it is
        // 0.2392, so a scale of 1 heading for 0 becomes 0.7608. The clamp stops a long frame from
        // overshooting, and a speed just turned negative from pushing the scale away.
        const float ease = std::clamp(dt * mFluidSpeed, 0.0f, 1.0f);
        t->SetLocalScale(t->LocalScale() + (glm::vec3(1.0f) * FluidEndSize - t->LocalScale()) * ease);
        LifeTime += dt;
        co_await engine::NextFrame();
    }
    if (DestroyFluidOnLifeTimeEnd)
        engine::Destroy(GetGameObject());
    co_await engine::NextFrame();
}

glm::vec3 Furrow_FluidEffect::SpawnPosition(const engine::Transform& location) const {
    if (mFromCursor) {
        if (auto* emitter = location.GetGameObject()->GetComponent<Furrow_Track>())
            return emitter->frw_HitLocationHistory + glm::vec3(0.0f, 0.5f, 0.0f);
    }
    return location.Position();
}

Furrow_FluidEffect* Furrow_FluidEffect::MakeCopy(const glm::vec3& position, const glm::quat& rotation) const {
    engine::GameObject* copy = engine::Instantiate(GetGameObject(), position, rotation);
    if (!copy)
        return nullptr;
    auto* fluid = copy->GetComponent<Furrow_FluidEffect>();
    if (!fluid)
        return nullptr;
    fluid->SetEnabled(true);
    if (auto* track = copy->GetComponent<Furrow_Track>())
        track->SetEnabled(true);
    return fluid;
}

// Preparation has to come first: the simulation returns at once without mTrack and skips its loop
// while mFluidSpeed is still 0.
void Furrow_FluidEffect::Launch(Furrow_FluidEffect& copy) {
    copy.RunStartBehaviour();
    copy.StartCoroutine(copy.FluidSimulation());
}

void Furrow_FluidEffect::SpawnTurned(engine::Transform* Location, float yawDegrees, bool scaleOnly,
                                     const char* operation) {
    if (!Location) {
        engine::Log::Error(std::string("Fluid Effect - ") + operation + ": the location is missing.");
        return;
    }
    const glm::vec3 p = SpawnPosition(*Location);
    float yaw = yawDegrees;
    if (UseSmartTracksLogic) {
        // The emitter's heading is added to the turn: a left spawn at -90 with a heading of 30
        // gets -60.
        if (auto* emitter = Location->GetGameObject()->GetComponent<Furrow_Track>())
            yaw += HeadingDegrees(p - emitter->previousPos);
    }
    Furrow_FluidEffect* copy = MakeCopy(p, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (!copy)
        return;
    // Multiplying on the right applies the yaw in the location's own frame. It must precede
    // Launch, whose first step already moves along the forward axis.
    copy->GetTransform()->SetRotation(Location->Rotation() * YawRotation(yaw));
    if (scaleOnly)
        copy->priv_ScaleOnly = true;
    Launch(*copy);
}

void Furrow_FluidEffect::PUBLIC_InstantiateFluidAndSimulateFluid_Effect_ScaleOnly(
    engine::Transform* Location) {
    SpawnTurned(Location, 90.0f, true, "ScaleOnly");
}

void Furrow_FluidEffect::PUBLIC_InstantiateFluidAndSimulateFluid_Effect_RightOffset(
    engine::Transform* Location) {
    SpawnTurned(Location, 90.0f, false, "RightOffset");
}

void Furrow_FluidEffect::PUBLIC_InstantiateFluidAndSimulateFluid_Effect_LeftOffset(
    engine::Transform* Location) {
    SpawnTurned(Location, -90.0f, false, "LeftOffset");
}

void Furrow_FluidEffect::PUBLIC_InstantiateFluidAndSimulateFluid_Effect_Blob(engine::Transform* Location) {
    if (mBlobCount == 0)
        return;
    if (!Location) {
        engine::Log::Error("Fluid Effect - Blob: the location is missing.");
        return;
    }
    const glm::vec3 p = SpawnPosition(*Location);
    // Whole degrees, as the ring has always been laid out: 7 copies are 51 degrees apart.
    const float step = mBlobCount > 0 ? static_cast<float>(360 / mBlobCount) : 0.0f;
    // The step is 0 for a count above 360, so those copies all face the same way. A negative count
    // passes the zero check above but makes nothing here.
    for (int i = 0; i < mBlobCount; ++i) {
        Furrow_FluidEffect* copy = MakeCopy(p, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // Copies launched earlier in the ring keep running when a later one fails.
        if (!copy)
            return;
        copy->GetTransform()->SetRotation(YawRotation(static_cast<float>(i) * step));
        Launch(*copy);
    }
}

void Furrow_FluidEffect::PUBLIC_InstantiateFluidAndSimulateFluid(const glm::vec3& StartPosition,
                                                                 const glm::quat& StartRotation, float Speed,
                                                                 float Drag, float StartSize, float EndSize) {
    Furrow_FluidEffect* copy = MakeCopy(StartPosition, StartRotation);
    if (!copy)
        return;
    copy->FluidSpeed = Speed;
    copy->FluidDrag = Drag;
    copy->FluidStartSize = StartSize;
    copy->FluidEndSize = EndSize;
    Launch(*copy);
}

}  // namespace game
