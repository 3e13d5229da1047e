#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"

namespace engine {

namespace {
/// The last answer of Camera::Main: it is asked several times a frame, and which camera is main
/// only changes with the scene's structure (activity, enabling, tags, cameras made or destroyed),
/// each of which moves the structure epoch. The answer is kept as the camera's id and the scene's
/// serial, so a camera or scene freed without the epoch moving reads as a change, never as a stale
/// pointer.
struct MainCameraCache {
    std::uint64_t epoch = 0;
    std::uint64_t sceneSerial = 0;
    ObjectId camera;
};
MainCameraCache gMainCamera;
}  // namespace

Camera* Camera::Main() {
    SceneManager* scenes = SceneManager::Current();
    Scene* scene = scenes ? scenes->ActiveScene() : nullptr;
    if (!scene)
        return nullptr;
    if (gMainCamera.epoch == GameObject::StructureEpoch() && gMainCamera.sceneSerial == scene->Serial()) {
        if (gMainCamera.camera.IsNull())
            return nullptr;
        // Kept ids are always cameras: resolving needs no cast beyond this one.
        if (Object* kept = Object::Resolve(gMainCamera.camera))
            return static_cast<Camera*>(kept);
    }
    Camera* found = nullptr;
    for (Camera* camera : scene->FindComponents<Camera>()) {
        if (camera->IsActiveAndEnabled() && camera->GetGameObject()->CompareTag("MainCamera")) {
            found = camera;
            break;
        }
    }
    gMainCamera = {GameObject::StructureEpoch(), scene->Serial(), found ? found->Id() : ObjectId{}};
    return found;
}

void Camera::SetFieldOfView(float degrees) {
    // std::clamp would let NaN through, since comparisons with it are false, and the projection
    // would become NaN.
    if (std::isnan(degrees))
        return;
    mFieldOfView = std::clamp(degrees, 1e-5f, 179.0f);
}

float Camera::Aspect() const {
    return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform* t = GetTransform();
    glm::vec3 eye = t->Position();
    return glm::lookAtLH(eye, eye + t->Forward(), t->Up());
}

glm::mat4 Camera::ProjectionMatrix() const {
    return glm::perspectiveLH_NO(glm::radians(mFieldOfView), Aspect(), nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(const glm::vec2& screenPoint) const {
    // Maps pixels to -1..1: at a width of 1280, x = 0 gives -1, 640 gives 0 and 1280 gives 1.
    glm::vec2 ndc{2.0f * screenPoint.x / static_cast<float>(Screen::Width()) - 1.0f,
                  2.0f * screenPoint.y / static_cast<float>(Screen::Height()) - 1.0f};
    glm::mat4 inverse = glm::inverse(ProjectionMatrix() * ViewMatrix());
    glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
    glm::vec3 from = glm::vec3(nearPoint) / nearPoint.w;
    glm::vec3 to = glm::vec3(farPoint) / farPoint.w;
    return Ray{from, glm::normalize(to - from)};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec4 clip = ProjectionMatrix() * ViewMatrix() * glm::vec4(world, 1.0f);
    const Transform* t = GetTransform();
    float depth = glm::dot(world - t->Position(), t->Forward());
    // Here w equals the depth along the view axis, so it nears zero level with the camera and
    // cannot be divided by. Behind the camera it is negative and the pixel comes out mirrored;
    // callers tell by z.
    if (std::abs(clip.w) < 1e-12f)
        return {0.0f, 0.0f, depth};
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x + 1.0f) * 0.5f * static_cast<float>(Screen::Width()),
            (ndc.y + 1.0f) * 0.5f * static_cast<float>(Screen::Height()), depth};
}

}  // namespace engine
