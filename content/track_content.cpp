/*
 * Builds the parts of a track that mark the ground: emitters under a vehicle's wheels, puddles
 * that throw fluid blobs, and sprays whose particles stamp where they hit. Each builder creates
 * its objects in a scene and fills their components from a settings struct; the stamping itself is
 * left to the Furrow components added here. Pictures come from one cache that lasts the whole run,
 * while brushes are made anew by each builder call. Wheel emitters carry two or three track layers
 * whose order matters, because the last one decides the vehicle's drag.
 */
#include "content/track_content.h"

#include <cstring>
#include <map>
#include <string>

#include "content/content_paths.h"
#include "content/looks/race_looks.h"
#include "content/puddle_splash.h"
#include "engine/graphics/material.h"
#include "engine/graphics/png.h"
#include "engine/graphics/shader_registry.h"
#include "engine/graphics/texture2d.h"
#include "engine/log/log.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/raycast_query.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/ground/furrow_fluid_effect.h"
#include "game/ground/furrow_particles.h"
#include "game/ground/furrow_track.h"
#include "platform/vehicle/vehicle_controller.h"

namespace content {

// The cache keeps a shared pointer to each picture until the program ends, so a texture outlives
// the scenes that used it and a file changed on disk is not read again in the same run.
std::shared_ptr<engine::Texture2D> LoadContentTexture(std::string_view fileName) {
    // Decoded (or found missing) once per run: every vehicle template and puddle shares the same
    // pictures.
    static std::map<std::string, std::shared_ptr<engine::Texture2D>, std::less<>> cache;
    // The map's transparent comparison lets the string_view be looked up without building a
    // std::string first.
    if (auto it = cache.find(fileName); it != cache.end())
        return it->second;
    const std::string path = (ContentDir() / "textures" / fileName).string();
    std::shared_ptr<engine::Texture2D> texture = engine::Png::Load(path);
    if (!texture) {
        engine::Log::Error("Track content - the texture " + path + " could not be read.");
    }
    // A missing picture too: it is reported once, not by every object that asks for it.
    cache.emplace(std::string(fileName), texture);
    // Null when the file could not be read, on the first request and on each later one.
    return texture;
}

std::shared_ptr<engine::Texture2D> TyreTrackGraphic() {
    return LoadContentTexture("tyre_track.png");
}
std::shared_ptr<engine::Texture2D> TyreTreadGraphic() {
    return LoadContentTexture("tyre_tread.png");
}
std::shared_ptr<engine::Texture2D> FluidBlobGraphic() {
    return LoadContentTexture("fluid_blob.png");
}
std::shared_ptr<engine::Texture2D> MudBrushGraphic() {
    return LoadContentTexture("mud_brush.png");
}

// Each call makes a separate material, so changing one brush's values leaves the others as they
// were.
std::shared_ptr<engine::Material> MakeTrackBrush(float opacity, float height, float wetness) {
    std::shared_ptr<engine::Material> brush = engine::Material::Create(engine::ShaderRegistry::kFurrowBrush);
    if (!brush)
        return nullptr;
    brush->SetFloat("_Opacity", opacity);
    brush->SetFloat("_Height", height);
    brush->SetFloat("_Wetness", wetness);
    return brush;
}

std::vector<engine::GameObject*> AddWheelTrackEmitters(engine::GameObject* vehicleTemplate,
                                                       const WheelTrackSettings& settings) {
    auto* controller =
        vehicleTemplate ? vehicleTemplate->GetComponent<platform::VehicleController>() : nullptr;
    if (!controller || controller->wheels.empty()) {
        engine::Log::Warning("Track content - " +
                             (vehicleTemplate ? vehicleTemplate->Name() : std::string("(no vehicle)")) +
                             " has no wheels to put track emitters under.");
        return {};
    }
    std::vector<glm::vec3> positions;
    // Keeps the controller's wheel order, since the other overload pairs position i with
    // tyreWidths[i].
    for (const platform::WheelSettings& wheel : controller->wheels)
        positions.push_back(wheel.anchor);
    return AddWheelTrackEmitters(vehicleTemplate, positions, settings);
}

std::vector<engine::GameObject*> AddWheelTrackEmitters(engine::GameObject* vehicleTemplate,
                                                       const std::vector<glm::vec3>& localPositions,
                                                       const WheelTrackSettings& settings) {
    std::vector<engine::GameObject*> emitters;
    if (!vehicleTemplate) {
        engine::Log::Error("Track content - there is no vehicle to put track emitters under.");
        return emitters;
    }
    // The emitters go into the vehicle's own scene, as its children, so they move with it.
    engine::Scene* scene = vehicleTemplate->GetScene();
    // One graphic and one brush for all wheels: the emitters only read them.
    const std::shared_ptr<engine::Texture2D> graphic = TyreTrackGraphic();
    // The tread picture is asked for only when tread layers are set, so a vehicle without them
    // never causes an error about that file.
    const std::shared_ptr<engine::Texture2D> treadGraphic =
        settings.treadLayers != 0 ? TyreTreadGraphic() : nullptr;
    const std::shared_ptr<engine::Material> brush =
        MakeTrackBrush(settings.brushOpacity, settings.brushHeight);
    for (std::size_t i = 0; i < localPositions.size(); ++i) {
        engine::GameObject* object = scene->CreateObject("WheelTrack" + std::to_string(i), vehicleTemplate);
        object->GetTransform()->SetLocalPosition(localPositions[i]);
        auto* track = object->AddComponent<game::Furrow_Track>();
        game::frw_TrackLayer layer;
        layer.frw_TrackName = "Tyre";
        layer.frw_TrackSize = settings.trackSize;
        layer.frw_TrackGraphic = graphic;
        layer.frw_TrackBrush = brush;
        // The tread runs along the graphic's top edge, so it follows the vehicle's heading.
        layer.frw_CopyObjectRotation = true;
        layer.frw_RayDistance = settings.rayDistance;
        layer.frw_AllowedLayers = settings.allowedLayers;
        layer.frw_EnableEvents = false;
        // Copied here, before the tyre layer is moved into the track below; a copy taken after the
        // move could find its name, graphic and brush gone.
        game::frw_TrackLayer rut = layer;
        // Both values are needed: a density of 0 would give a tread stamp of size 0.
        if (settings.treadLayers != 0 && settings.treadPixelsPerMetre > 0.0f) {
            // A list shorter than the wheel count is fine: with two widths and four wheels, wheels
            // 2 and 3 take the default.
            const float width =
                i < settings.tyreWidths.size() ? settings.tyreWidths[i] : settings.defaultTyreWidth;
            game::frw_TrackLayer tread = layer;
            tread.frw_TrackName = "Tread";
            tread.frw_TrackGraphic = treadGraphic;
            // The patch of print takes kTreadPatchShare of the stamp's side, and as long a stretch
            // along the way: patches a tyre's width apart lie end to end.
            tread.frw_TrackSize = width * settings.treadPixelsPerMetre / kTreadPatchShare;
            // For example, a 0.3 m tyre at 40 pixels per metre gets a stamp of 0.3 × 40 / 0.625 =
            // 19.2 pixels. The print fills 12 of them, which is 0.3 m again and equals this
            // spacing.
            tread.frw_StampSpacing = width;
            tread.frw_AllowedLayers = settings.treadLayers;
            track->TrackLayer.push_back(std::move(layer));
            track->TrackLayer.push_back(std::move(tread));
        } else {
            track->TrackLayer.push_back(std::move(layer));
        }
        // The rut keeps the tyre layer's graphic, brush, rotation and ray distance, and differs in
        // name, size, the layers it looks at and its events. It must stay the last layer pushed.
        rut.frw_TrackName = "Rut";
        rut.frw_TrackSize = settings.rutSize;
        rut.frw_AllowedLayers = settings.rutLayers;
        rut.frw_EnableEvents = settings.events;
        rut.frw_Event_UpdateEventEveryFrame = false;
        track->TrackLayer.push_back(std::move(rut));
        emitters.push_back(object);
    }
    // Entry i belongs to position i.
    return emitters;
}

namespace {

// Each puddle gets its own fluid template, so blob count, speed and sizes can differ from one
// puddle to the next.
engine::GameObject* MakePuddleFluidTemplate(engine::Scene& scene, const PuddleSettings& settings) {
    engine::GameObject* fluidObject = scene.CreateTemplate("PuddleFluid");
    auto* track = fluidObject->AddComponent<game::Furrow_Track>();
    game::frw_TrackLayer layer;
    layer.frw_TrackName = "Puddle fluid";
    layer.frw_TrackGraphic = FluidBlobGraphic();
    layer.frw_TrackBrush = MakeTrackBrush(1.0f, 0.15f, 1.0f);
    // The fluid forces scale-following on: the stamp is this many pixels at scale 1.
    layer.frw_InternalScaleMultiplier = settings.blobTrackSize;
    // The puddle's own trigger sits on the ignore-raycast layer, out of this mask.
    layer.frw_AllowedLayers = engine::kDefaultRaycastLayers;
    track->TrackLayer.push_back(std::move(layer));

    auto* fluid = fluidObject->AddComponent<game::Furrow_FluidEffect>();
    // Spawned copies run the one simulation their spawn starts; a second from their own start
    // would double their speed of travel and fading.
    fluid->StartFluidOnStart = false;
    fluid->FluidSpeed = settings.fluidSpeed;
    fluid->FluidDrag = settings.fluidDrag;
    fluid->FluidLifeTime = settings.fluidLifeTime;
    fluid->FluidStartSize = settings.fluidStartSize;
    fluid->FluidEndSize = settings.fluidEndSize;
    fluid->PUBLIC_BlobEffect_Count(settings.blobCount);
    return fluidObject;
}

/// A non-zero seed that follows the position's bits (0 would ask for a random one).
uint32_t SeedFromPosition(const glm::vec3& position) {
    // Xor then multiply in the manner of FNV-1a, but on whole 32-bit words instead of bytes. The
    // unsigned product wraps on overflow, which the hash relies on.
    uint32_t seed = 2166136261u;
    for (float c : {position.x, position.y, position.z}) {
        uint32_t bits = 0;
        // Copies the float's bit pattern without breaking the aliasing rules. Since bits are
        // hashed and not values, 0.0 and -0.0 lead to different seeds.
        std::memcpy(&bits, &c, sizeof bits);
        seed = (seed ^ bits) * 16777619u;
    }
    return seed != 0 ? seed : 1u;
}

}  // namespace

engine::GameObject* AddPuddle(engine::Scene& scene, const glm::vec3& position, const PuddleSettings& settings,
                              engine::GameObject* parent) {
    engine::GameObject* puddle = scene.CreateObject("Puddle", parent);
    // Set in world space after parenting, so the puddle lands on the given position wherever its
    // parent stands.
    puddle->GetTransform()->SetPosition(position);
    // Off every emitter's ray: a trigger on the ground layer would stop the wheels' rays.
    puddle->SetLayer(engine::kIgnoreRaycastLayer);
    auto* volume = puddle->AddComponent<engine::BoxCollider>();
    volume->SetIsTrigger(true);
    volume->SetSize(settings.size);
    // The box is centred on this point, so raising it by half the height puts its base on the
    // puddle's origin: a height of 1 m gives a centre at 0.5 and a box from 0 to 1.
    volume->SetCenter({0.0f, settings.size.y * 0.5f, 0.0f});

    engine::GameObject* point = scene.CreateObject("SplashPoint", puddle);
    point->GetTransform()->SetLocalPosition({0.0f, 0.5f, 0.0f});

    engine::GameObject* fluidObject = MakePuddleFluidTemplate(scene, settings);
    auto* splash = puddle->AddComponent<PuddleSplash>();
    // The splash refers to the template's fluid component, so the template has to be built before
    // this.
    splash->fluidTemplate = fluidObject->GetComponent<game::Furrow_FluidEffect>();
    splash->splashPoint = point->GetTransform();
    splash->cooldownSeconds = settings.cooldownSeconds;
    looks::DressPuddle(scene, *puddle, settings.size);
    return puddle;
}

engine::GameObject* AddMudSpray(engine::Scene& scene, engine::GameObject* group, const glm::vec3& position,
                                const MudSpraySettings& settings) {
    if (!group) {
        engine::Log::Error("Track content - there is no start position group for the mud spray.");
        return nullptr;
    }
    engine::GameObject* spray = scene.CreateObject("MudSpray", group);
    // World position again, independent of where the group stands.
    spray->GetTransform()->SetPosition(position);
    // The cone opens along forward: turned to point up.
    spray->GetTransform()->SetRotation(engine::EulerToQuat({-90.0f, 0.0f, 0.0f}));

    auto* particles = spray->AddComponent<engine::ParticleSystem>();
    engine::ParticleSystemSettings& s = particles->settings;
    s.startLifetime = settings.lifetime;
    s.startSpeed = settings.startSpeed;
    s.startSize = settings.particleSize;
    // At full gravity the spray falls back. Under 9.81 m/s² a particle shot straight up at the
    // default 6 m/s is back at its starting height after 2 × 6 / 9.81, about 1.2 seconds, well
    // within its 3-second lifetime. A much faster spray needs a longer lifetime to reach the
    // ground.
    s.gravityModifier = 1.0f;
    // The default 12 particles a second, each living up to 3 seconds, keep at most about 36 alive.
    // Settings whose rate times lifetime exceeds 200 would meet this cap.
    s.maxParticles = 200;
    s.emission.rateOverTime = settings.particlesPerSecond;
    s.shape.kind = engine::ParticleShapeSettings::Kind::Cone;
    s.shape.angle = settings.coneAngle;
    s.shape.radius = 0.1f;
    // The ground is stamped where particles hit, so without collision the spray would leave no
    // marks.
    s.collision.enabled = true;
    s.collision.collidesWith = settings.collidesWith;
    s.collision.lifetimeLoss = 1.0f;
    s.collision.bounce = 0.0f;
    // A seed from the settings wins. Otherwise two sprays placed at exactly the same position
    // share a seed and need explicit ones to differ.
    s.randomSeed = settings.randomSeed != 0 ? settings.randomSeed : SeedFromPosition(position);

    // Sits on the same object as the particle system whose hits it turns into stamps.
    auto* stamper = spray->AddComponent<game::Furrow_Particles>();
    stamper->TrackGraphic = MudBrushGraphic();
    stamper->AdditionalBrush = MakeTrackBrush(1.0f, 0.3f, 0.4f);
    stamper->TrackSize = settings.stampSize;
    looks::DressMudSpray(scene, *spray);
    return spray;
}

}  // namespace content
