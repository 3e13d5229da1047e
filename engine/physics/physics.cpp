/*
 * Gives code without a world at hand a static way to cast rays and change physics settings. Ray
 * calls pack their arguments into a query and pass it to the active scene's world, looked up
 * afresh each time; without an active scene they report no hit. Gravity, the trigger default and
 * the layer table live in one shared object, so they belong to the whole process and outlast a
 * scene change.
 */
#include "engine/physics/physics.h"

#include <array>

#include "engine/log/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_manager.h"

namespace engine {

namespace {

// Bit b of entry a: layers a and b pass through each other. The query-only layer passes through all.
std::array<uint32_t, 32> DefaultIgnoredLayers() {
    std::array<uint32_t, 32> table{};
    for (uint32_t& entry : table)
        entry = kQueryOnlyLayers;
    // Fills the other half of the pairs set in the loop, so the table is symmetric from the start.
    table[kQueryOnlyLayer] = kAllLayers;
    return table;
}

struct Settings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    std::array<uint32_t, 32> ignoredLayers = DefaultIgnoredLayers();
};

Settings& Global() {
    // Built on first use, so the settings are ready even for a call made during static
    // initialisation.
    static Settings settings;
    return settings;
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}

}  // namespace

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* world = ActiveWorld();
    if (!world) {
        // Clears the caller's hit, so a result from an earlier cast can't be mistaken for a new
        // one.
        hit = RaycastHit{};
        return false;
    }
    RaycastQuery query;
    query.maxDistance = maxDistance;
    query.layerMask = layerMask;
    query.triggers = triggers;
    return world->Raycast(origin, direction, hit, query);
}

// Same cast with the hit as the last argument; the trigger setting stays at its default.
bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                      uint32_t layerMask, RaycastHit& hit) {
    return Raycast(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                      uint32_t layerMask) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, uint32_t layerMask) {
    PhysicsWorld* world = ActiveWorld();
    if (!world)
        return {};
    RaycastQuery query;
    query.maxDistance = maxDistance;
    query.layerMask = layerMask;
    return world->RaycastAll(origin, direction, query);
}

// Null when there is no scene manager or no active scene, so callers must check before use.
PhysicsWorld* Physics::ActiveWorld() {
    SceneManager* manager = SceneManager::Current();
    Scene* scene = manager ? manager->ActiveScene() : nullptr;
    return scene ? &scene->System<PhysicsWorld>() : nullptr;
}

glm::vec3 Physics::Gravity() {
    return Global().gravity;
}

void Physics::SetGravity(const glm::vec3& gravity) {
    Global().gravity = gravity;
}

bool Physics::QueriesHitTriggers() {
    return Global().queriesHitTriggers;
}

void Physics::SetQueriesHitTriggers(bool hit) {
    Global().queriesHitTriggers = hit;
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
        Log::Warning("IgnoreLayerCollision: layers " + std::to_string(layerA) + " and " +
                     std::to_string(layerB) + " must be 0 to 31");
        return;
    }
    auto& table = Global().ignoredLayers;
    if (ignore) {
        // Both entries change together, so the answer doesn't depend on argument order. Ignoring
        // layers 3 and 5 sets bit 5 in entry 3 and bit 3 in entry 5.
        table[layerA] |= 1u << layerB;
        table[layerB] |= 1u << layerA;
    } else {
        table[layerA] &= ~(1u << layerB);
        table[layerB] &= ~(1u << layerA);
    }
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    // An invalid layer counts as not ignored, and unlike the setter this logs nothing.
    if (!ValidLayer(layerA) || !ValidLayer(layerB))
        return false;
    return (Global().ignoredLayers[layerA] >> layerB) & 1u;
}

// Restores the default layer table as well as gravity and the trigger setting.
void Physics::ResetSettings() {
    Global() = Settings{};
}

}  // namespace engine
