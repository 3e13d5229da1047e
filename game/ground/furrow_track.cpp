#include "game/ground/furrow_track.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "game/ground/furrow_object.h"
#include "game/ground/furrow_yaw.h"
#include "game/ground/stamp_across_edges.h"
#include "platform/vehicle/vehicle_package.h"

namespace game {

namespace {

// Drag pairs (angular, linear) of the current vehicle: free running off tracked ground, heavy on it.
constexpr float kFreeAngularDrag = 0.0f;
constexpr float kFreeLinearDrag = 0.25f;
constexpr float kHeavyAngularDrag = 10.0f;
constexpr float kHeavyLinearDrag = 1.0f;

void SetVehicleDrag(float angularDrag, float linearDrag) {
    // No current vehicle (a menu scene, a test) is not an error: the emitter still stamps.
    if (engine::Rigidbody* body = platform::VehiclePackage::CurrentRigidbody()) {
        body->SetAngularDrag(angularDrag);
        body->SetDrag(linearDrag);
    }
}

void Send(const std::optional<engine::Event<>>& event) {
    // A copy: a listener may change the layer list that holds the event.
    if (event) {
        engine::Event<> copy = *event;
        copy.Invoke();
    }
}

}  // namespace

glm::vec3 Furrow_Track::GetDirection(frw_RayDirectionE dir) {
    switch (dir) {
        case frw_RayDirectionE::Down:
            return {0.0f, -1.0f, 0.0f};
        case frw_RayDirectionE::Up:
            return {0.0f, 1.0f, 0.0f};
        case frw_RayDirectionE::Right:
            return {1.0f, 0.0f, 0.0f};
        case frw_RayDirectionE::Left:
            return {-1.0f, 0.0f, 0.0f};
        case frw_RayDirectionE::Forward:
            return {0.0f, 0.0f, 1.0f};
        case frw_RayDirectionE::Backward:
            return {0.0f, 0.0f, -1.0f};
    }
    return {0.0f, 0.0f, 0.0f};
}

float Furrow_Track::RoundToHundredths(float value) {
    // Halves go to the even neighbour whatever the floating-point environment says.
    const double scaled = static_cast<double>(value * 100.0f);
    double rounded = std::round(scaled);
    if (std::fabs(scaled - std::trunc(scaled)) == 0.5)
        rounded = 2.0 * std::round(scaled / 2.0);
    return static_cast<float>(rounded / 100.0);
}

Furrow_Object* Furrow_Track::FindSurface(engine::GameObject& hitObject) {
    if (auto* own = hitObject.GetComponent<Furrow_Object>())
        return own;
    engine::Transform* t = hitObject.GetTransform();
    if (engine::Transform* parent = t->Parent()) {
        if (auto* onParent = parent->GetGameObject()->GetComponent<Furrow_Object>())
            return onParent;
    }
    return t->Root()->GetGameObject()->GetComponent<Furrow_Object>();
}

void Furrow_Track::Start() {
    previousPos = GetTransform()->Position();
}

void Furrow_Track::Update() {
    const float dt = engine::Time::DeltaTime();
    const glm::vec3 position = GetTransform()->Position();

    // A paused frame (0 s) has no instant speed: the estimate is held, so the speed window still
    // judges by the speed before the pause.
    if (dt > 0.0f) {
        const float instant = glm::length(previousPos - position) / dt;
        const float t = std::clamp(10.0f * dt, 0.0f, 1.0f);
        speed = RoundToHundredths(speed + (instant - speed) * t);
    }

    if (frw_AlwaysCheckSurface) {
        PUBLIC_CheckSurface();
    } else if (frw_UseInterval) {
        timer += dt;
        if (timer > frw_Interval) {
            PUBLIC_CheckSurface();
            timer = 0.0f;
        }
    }

    previousPos += (GetTransform()->Position() - previousPos) * 0.5f;
}

void Furrow_Track::PUBLIC_CheckSurface() {
    // By index: an event listener may add or remove layers.
    for (std::size_t i = 0; i < TrackLayer.size(); ++i) {
        if (!CheckLayer(i))
            return;
    }
}

void Furrow_Track::SendExitEventIfPossible(frw_TrackLayer& tlayer) {
    if (!tlayer.frw_EnableEvents || !tlayer.Event_Enter)
        return;
    // Cleared before sending, so a listener that runs a check sees the layer as left.
    tlayer.Event_Enter = false;
    Send(tlayer.frw_Event_SurfaceExit);
}

float Furrow_Track::StampYaw(const frw_TrackLayer& layer) const {
    if (layer.frw_UseSmartLayerRotation) {
        const glm::vec3 v = previousPos - GetTransform()->Position();
        return v == glm::vec3(0.0f) ? 0.0f : HeadingDegrees(v);
    }
    if (layer.frw_CopyObjectRotation)
        return GetTransform()->EulerAngles().y;
    return 0.0f;
}

void Furrow_Track::StampSpaced(frw_TrackLayer& layer, float yaw) {
    // A print that jumped this many spacings (a respawn, a teleport) starts afresh; a slow frame's
    // longer way is filled stamp by stamp.
    constexpr float kMaxGapSpacings = 64.0f;
    const float spacing = layer.frw_StampSpacing;
    const glm::vec3 hitPoint = frw_Hit.point;
    glm::vec2 gap{hitPoint.x - layer.LastStampPoint.x, hitPoint.z - layer.LastStampPoint.z};
    float distance = glm::length(gap);
    // Each stamp lies one spacing on from the last, under a ray of its own from the emitter's height.
    const float originLift = frw_Ray.origin.y - hitPoint.y;
    const auto stampAt = [&](const engine::RaycastHit& at) {
        StampAcrossEdges(at, layer, yaw, frw_Ray.direction, originLift);
    };
    if (!layer.HasLastStamp || distance > kMaxGapSpacings * spacing) {
        stampAt(frw_Hit);
        layer.LastStampPoint = hitPoint;
        layer.HasLastStamp = true;
        return;
    }
    if (distance < spacing) {
        return;
    }
    const glm::vec2 step = gap / distance * spacing;
    while (distance >= spacing) {
        const glm::vec3 point = layer.LastStampPoint + glm::vec3(step.x, 0.0f, step.y);
        engine::RaycastHit at;
        const glm::vec3 origin{point.x, hitPoint.y + originLift, point.z};
        if (engine::Physics::Raycast(origin, frw_Ray.direction, layer.frw_RayDistance,
                                     layer.frw_AllowedLayers, at)) {
            stampAt(at);
            layer.LastStampPoint = at.point;
        } else {
            layer.LastStampPoint = point;
        }
        distance -= spacing;
    }
}

bool Furrow_Track::CheckLayer(std::size_t index) {
    engine::Transform* self = GetTransform();
    {
        frw_TrackLayer& layer = TrackLayer[index];
        if (layer.frw_InternalScaleMultiplier == 0.0f)
            layer.frw_InternalScaleMultiplier = 1.0f;

        if (!layer.frw_RayOriginIsCursor) {
            const glm::vec3 offset = layer.frw_RayOriginOffset;
            const glm::vec3 origin = self->Position() + self->Forward() * offset.z +
                                     self->Right() * offset.x + self->Up() * offset.y;
            const glm::vec3 dir = GetDirection(layer.frw_RayDirection);
            // An unnamed direction stays zero, and a zero ray hits nothing.
            frw_Ray = {origin, dir == glm::vec3(0.0f) ? dir : glm::normalize(dir)};
        } else {
            engine::Camera* camera = engine::Camera::Main();
            if (!camera) {
                engine::Log::Error("Main Camera is missing in Furrow_Track!");
                return false;
            }
            if (!layer.frw_MobilePlatform) {
                frw_Ray = camera->ScreenPointToRay(engine::Input::MousePosition());
                if (layer.frw_InputEvent && !engine::Input::GetKey(layer.frw_InputKey))
                    return true;
            } else {
                const int touches = engine::Input::TouchCount();
                if (touches == 0)
                    return true;
                for (int t = 0; t < touches; ++t)
                    frw_Ray = camera->ScreenPointToRay(engine::Input::GetTouch(t).position);
            }
        }

        frw_Hit = engine::RaycastHit{};
        const bool hit = engine::Physics::Raycast(frw_Ray.origin, frw_Ray.direction, layer.frw_RayDistance,
                                                  layer.frw_AllowedLayers, frw_Hit);
        engine::GameObject* hitObject = hit ? frw_Hit.GetGameObject() : nullptr;
        if (!hitObject) {
            layer.HasLastStamp = false;
            SetVehicleDrag(kFreeAngularDrag, kFreeLinearDrag);
            SendExitEventIfPossible(layer);
            return true;
        }

        if (!layer.frw_AllObjectsAllowed && hitObject->Tag() != layer.frw_AllowedWithTag) {
            SendExitEventIfPossible(layer);
            return true;
        }

        if (layer.frw_FixObjectScaleWithTrackSize) {
            engine::Transform* scaleSource = layer.frw_GetScaleFromRoot ? self->Root() : self;
            layer.frw_TrackSize = scaleSource->LocalScale().x * layer.frw_InternalScaleMultiplier;
        }

        if (!layer.frw_RayOriginIsCursor && layer.frw_UseSpeedLimits &&
            (speed <= layer.frw_SpeedLimitMin || speed >= layer.frw_SpeedLimitMax)) {
            SendExitEventIfPossible(layer);
            return true;
        }

        frw_HitLocationHistory = frw_Hit.point;

        if (!layer.frw_TrackGraphic) {
            engine::Log::ErrorOnce("Track Graphic is missing in Track Layer array element! Track Name: " +
                                   layer.frw_TrackName);
            return true;
        }

        const float yaw = StampYaw(layer);
        if (layer.frw_StampSpacing > 0.0f) {
            StampSpaced(layer, yaw);
        } else if (Furrow_Object* surface = FindSurface(*hitObject)) {
            if (!surface->frw_UseShaderType) {
                surface->PUBLIC_SCRIPTtype_CreateTrack(frw_Hit.point, layer.frw_TrackSize,
                                                       surface->frw_Direction);
            } else {
                surface->PUBLIC_SHADERtype_CreateTrack(frw_Hit.textureCoord, layer.frw_TrackSize,
                                                       layer.frw_TrackGraphic, layer.frw_TrackBrush, yaw);
            }
        }

        if (!layer.frw_EnableEvents)
            return true;
        if (layer.frw_Event_UpdateEventEveryFrame) {
            Send(layer.frw_Event_SurfaceDetected);
            return true;
        }
        if (layer.Event_Enter)
            return true;
        // Set before sending, so a listener that runs a check does not enter a second time.
        layer.Event_Enter = true;
        Send(layer.frw_Event_SurfaceDetected);
    }
    // The layer reference may be stale after the listeners ran; the drag needs none of it.
    SetVehicleDrag(kHeavyAngularDrag, kHeavyLinearDrag);
    return true;
}

}  // namespace game
