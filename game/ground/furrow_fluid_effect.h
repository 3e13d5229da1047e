#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "game/ground/furrow_track.h"

namespace engine {
class Transform;
}

namespace game {

/// A short-lived fluid on an object that carries a Furrow_Track: it travels along its own forward
/// axis at a decaying speed, eases its uniform scale from a start size toward an end size (its
/// emitter's stamps follow the scale), fades the "_Opacity" of its layers' brushes (private copies
/// made when it starts), and by default destroys its object when its lifetime or speed runs out.
/// On a fluid template, the spawn operations copy the template's whole object at a location (one
/// copy, a ring, a copy turned right or left, a copy that only grows or shrinks) and run one
/// simulation on each copy. Settings are the public fields (copied with the object).
class Furrow_FluidEffect : public engine::Behaviour {
public:
    /// Start a simulation when the component starts.
    bool StartFluidOnStart = true;
    /// Travel speed at the start, world units per second.
    float FluidSpeed = 12.0f;
    /// Speed lost per second.
    float FluidDrag = 2.0f;
    /// Seconds one simulation lasts at most.
    float FluidLifeTime = 5.0f;
    /// Destroy the object when the simulation ends; off: it stays where it stopped.
    bool DestroyFluidOnLifeTimeEnd = true;
    /// Spawns turned right, left or scale-only follow the location emitter's direction of motion.
    bool UseSmartTracksLogic = false;
    /// Uniform scale at the start of a simulation, and the one it eases toward.
    float FluidStartSize = 1.0f;
    float FluidEndSize = 0.0f;
    /// "_Opacity" each layer brush loses per second (kept within 0..1).
    float FluidBrushSpeedOpacity = 2.0f;
    /// Kept as settings; nothing reads them (brushes fade from the opacity they hold).
    float FluidStartBrushOpacity = 1.0f;
    float FluidEndBrushOpacity = 0.0f;
    /// The fluid stays in place and only changes size (its speed still decays).
    bool priv_ScaleOnly = false;

    // ---- On the fluid itself ----

    /// Starts another simulation run on this fluid, in place. Every overload behaves alike: the
    /// placement and motion arguments are not used (the spawn operations place and tune copies).
    void PUBLIC_SimulateFluid();
    void PUBLIC_SimulateFluid(const glm::vec3& StartPosition, const glm::quat& StartRotation);
    void PUBLIC_SimulateFluid(const glm::vec3& StartPosition, const glm::quat& StartRotation, float Speed,
                              float Drag, float StartSize, float EndSize);
    /// The simulation routine: its first step runs when started, each later one a frame after.
    /// A run made while the fluid has no emitter (priv_Track) does nothing.
    engine::Routine FluidSimulation();

    // ---- On a fluid template ----

    /// Copies made by the ring spawn.
    void PUBLIC_BlobEffect_Count(int count) { mBlobCount = count; }
    /// Spawns place copies at the location emitter's last accepted hit (raised by 0.5).
    void PUBLIC_CursorIsSender(bool fromCursor) { mFromCursor = fromCursor; }
    /// One copy at the location, turned 90 degrees right of it, that stays in place and only
    /// changes size.
    void PUBLIC_InstantiateFluidAndSimulateFluid_Effect_ScaleOnly(engine::Transform* Location);
    /// A ring of blobCount travelling copies at the location, evenly turned about the world
    /// vertical (360 / count degrees apart, in whole degrees).
    void PUBLIC_InstantiateFluidAndSimulateFluid_Effect_Blob(engine::Transform* Location);
    /// One travelling copy turned 90 degrees right (or left) of the location.
    void PUBLIC_InstantiateFluidAndSimulateFluid_Effect_RightOffset(engine::Transform* Location);
    void PUBLIC_InstantiateFluidAndSimulateFluid_Effect_LeftOffset(engine::Transform* Location);
    /// One travelling copy with its own placement and motion values.
    void PUBLIC_InstantiateFluidAndSimulateFluid(const glm::vec3& StartPosition,
                                                 const glm::quat& StartRotation, float Speed, float Drag,
                                                 float StartSize, float EndSize);

    /// The start behaviour: speed from FluidSpeed, the emitter found, private brush copies and
    /// scale-following layers, and a simulation when StartFluidOnStart. Run by Start and by every
    /// spawn on its copy.
    void RunStartBehaviour();

    void Start() override;

    // ---- State, read-only ----
    float priv_fluidSpeed() const { return mFluidSpeed; }
    Furrow_Track* priv_Track() const { return mTrack.Get(); }
    int blobCount() const { return mBlobCount; }
    bool FromCursor() const { return mFromCursor; }

private:
    /// Where spawns at this location go.
    glm::vec3 SpawnPosition(const engine::Transform& location) const;
    /// Spawn turned by a yaw about the location's own vertical axis (the smart rule adds the
    /// location emitter's motion heading); scaleOnly marks the copy.
    void SpawnTurned(engine::Transform* Location, float yawDegrees, bool scaleOnly, const char* operation);
    /// Copies this fluid's object, enables the copy's fluid and emitter; null when it failed.
    Furrow_FluidEffect* MakeCopy(const glm::vec3& position, const glm::quat& rotation) const;
    /// Start behaviour and one simulation on a fresh copy.
    static void Launch(Furrow_FluidEffect& copy);

    float mFluidSpeed = 0.0f;
    engine::Ref<Furrow_Track> mTrack;
    int mBlobCount = 6;
    bool mFromCursor = false;
};

}  // namespace game
