#include "app/autopilot.h"
#include "app/scripted_clicks.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/log/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "game/race/car_select_and_create.h"
#include "game/race/finish_panel.h"
#include "game/race/waypoint_controller.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"

namespace app {
namespace {

constexpr int kMenuBuildIndex = 1;
constexpr int kFirstLevelBuildIndex = 2;

/// The finish panel of the scene when it is open, else null.
const game::FinishPanel* OpenFinish(engine::Scene& scene) {
    for (const game::FinishPanel* finish : scene.FindComponents<game::FinishPanel>()) {
        if (finish->FinishPanel1 && finish->FinishPanel1->ActiveInHierarchy()) {
            return finish;
        }
    }
    return nullptr;
}

std::string TimeTextOf(const game::CarSelectAndCreate& race) {
    if (race.FinishCurrentTime) {
        return race.FinishCurrentTime->GetText();
    }
    return race.CurrentTime ? race.CurrentTime->GetText() : std::string("Time: ?");
}

}  // namespace

Autopilot::Autopilot(AutopilotSettings settings) : mSettings(std::move(settings)) {}

bool Autopilot::PressButton(const std::string& name) {
    // Looked for quietly first: the autopilot waits for buttons that are not shown yet.
    engine::SceneManager* scenes = engine::SceneManager::Current();
    engine::Scene* scene = scenes ? scenes->ActiveScene() : nullptr;
    engine::GameObject* object = scene ? scene->Find(name) : nullptr;
    auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
    return button && button->IsInteractable() && PressWidget(name);
}

platform::DrivingInput Autopilot::Steer(const glm::vec3& localTarget, float forwardSpeed,
                                        const AutopilotSettings& settings) {
    platform::DrivingInput input;
    const float angle = glm::degrees(std::atan2(localTarget.x, localTarget.z));
    input.steer = std::clamp(angle / settings.fullLockAngle, -1.0f, 1.0f);
    // Slow down the more the target lies off the nose.
    const float sharpness = std::min(std::fabs(angle) / 60.0f, 1.0f);
    const float wanted = settings.cruiseSpeed + (settings.turnSpeed - settings.cruiseSpeed) * sharpness;
    const float error = wanted - forwardSpeed;
    if (error >= 0.0f) {
        input.throttle = std::clamp(error * 0.4f, 0.0f, 1.0f);
    } else {
        input.brake = std::clamp(-error * 0.25f, 0.0f, 1.0f);
    }
    return input;
}

void Autopilot::Step() {
    engine::SceneManager* scenes = engine::SceneManager::Current();
    engine::Scene* scene = scenes ? scenes->ActiveScene() : nullptr;
    if (!scene || mDone || mFailed) {
        return;
    }
    if (scene != mScene) {
        EnterScene(*scene);
    }
    if (scene->BuildIndex() == kMenuBuildIndex) {
        StepMenu();
    } else if (scene->BuildIndex() >= kFirstLevelBuildIndex) {
        StepRace(*scene);
    }
}

void Autopilot::EnterScene(engine::Scene& scene) {
    mScene = &scene;
    mSceneStart = engine::Time::Now();
    mNextPress = mSceneStart + mSettings.pressDelay;
    mMenuStep = 0;
    mCheckpointsReached = 0;
    mCheckpointsTotal = 0;
    mFinishSeen = false;
    mLeaving = false;
    mTargetId = {};
    mBackUpUntil = -1.0;
}

void Autopilot::StepMenu() {
    if (mMenuStep >= mSettings.menuButtons.size()) {
        if (!mFailed && engine::Time::Now() > mNextPress + mSettings.menuTimeout) {
            engine::Log::Error("autopilot: the menu did not start a race within " +
                               std::to_string(static_cast<int>(mSettings.menuTimeout)) +
                               " s of its last button (is the saved level's scene in the build?)");
            mFailed = true;
        }
        return;
    }
    if (engine::Time::Now() < mNextPress) {
        return;
    }
    const std::string& name = mSettings.menuButtons[mMenuStep];
    if (PressButton(name)) {
        engine::Log::Info("autopilot: pressed '" + name + "'");
    } else if (engine::Time::Now() < mNextPress + mSettings.buttonPatience) {
        return;  // not shown yet: try again next frame
    } else {
        engine::Log::Warning("autopilot: the menu has no button '" + name + "' to press; going on");
    }
    ++mMenuStep;
    mNextPress = engine::Time::Now() + mSettings.pressDelay;
}

void Autopilot::StepRace(engine::Scene& scene) {
    if (mLeaving) {
        return;
    }
    ReportCheckpoints(scene);
    if (OpenFinish(scene)) {
        if (!mFinishSeen) {
            ReportFinish(scene);
        }
        if (mDone || engine::Time::Now() < mNextPress) {
            return;
        }
        if (PressButton(mSettings.nextLevelButton)) {
            engine::Log::Info("autopilot: pressed '" + mSettings.nextLevelButton + "'");
            mLeaving = true;
        } else {
            engine::Log::Info("autopilot: the finish panel offers no next level; the run ends");
            mDone = true;
        }
        return;
    }
    if (engine::Time::Now() - mSceneStart > mSettings.raceTimeout) {
        engine::Log::Error("autopilot: the race in scene " + std::to_string(scene.BuildIndex()) +
                           " did not finish within " +
                           std::to_string(static_cast<int>(mSettings.raceTimeout)) + " s");
        mFailed = true;
        return;
    }
    game::WaypointController* route = scene.FindComponent<game::WaypointController>();
    engine::GameObject* checkpoint = route ? route->currentWaypoint.Get() : nullptr;
    if (checkpoint) {
        Drive(*checkpoint);
    }
}

void Autopilot::Drive(const engine::GameObject& checkpoint) {
    platform::VehicleController* vehicle = platform::VehiclePackage::CurrentVehicle();
    if (!vehicle) {
        return;
    }
    const engine::Transform* pose = vehicle->GetTransform();
    glm::vec3 local = pose->InverseTransformPoint(checkpoint.GetTransform()->Position());
    local.y = 0.0f;
    const float speed = vehicle->ForwardSpeed();
    platform::DrivingInput input = Steer(local, speed, mSettings);

    // Backing up when the vehicle stopped getting nearer (against a wall, turned the wrong way).
    const double now = engine::Time::Now();
    const float distance = glm::length(local);
    const engine::ObjectId targetId = checkpoint.Id();
    if (vehicle->StartHoldActive() || targetId != mTargetId || distance < mBestDistance - 0.5f) {
        mTargetId = targetId;
        mBestDistance = distance;
        mBestDistanceTime = now;
    }
    if (now < mBackUpUntil) {
        input.throttle = -1.0f;
        input.brake = 0.0f;
        input.steer = -input.steer;
    } else if (now - mBestDistanceTime > mSettings.stuckSeconds) {
        mBackUpUntil = now + mSettings.backUpSeconds;
        mBestDistance = distance;
        mBestDistanceTime = mBackUpUntil;
    }

    if (platform::DrivingControls* controls = platform::VehiclePackage::CurrentControls()) {
        controls->SetButtons(input);
        controls->SetTilt(input.steer / std::max(controls->settings.tiltSensitivity, 1e-3f));
        controls->SetDrag({input.steer, input.throttle});
    } else {
        vehicle->SetInput(input);
    }
}

void Autopilot::ReportCheckpoints(engine::Scene& scene) {
    game::WaypointController* route = scene.FindComponent<game::WaypointController>();
    int reached = mCheckpointsReached;
    if (route) {
        mCheckpointsTotal = route->TotalWaypoints;
        reached = std::max(reached, route->nextWP - 1);
    } else if (mCheckpointsTotal > 0) {
        reached = mCheckpointsTotal;  // the route removes itself after its last checkpoint
    }
    const game::CarSelectAndCreate& race = game::CarSelectAndCreate::Instance();
    while (mCheckpointsReached < reached) {
        ++mCheckpointsReached;
        engine::Log::Info("autopilot: checkpoint " + std::to_string(mCheckpointsReached) + "/" +
                          std::to_string(mCheckpointsTotal) + " reached, " +
                          (race.CurrentTime ? race.CurrentTime->GetText() : std::string("Time: ?")));
    }
}

void Autopilot::ReportFinish(engine::Scene& scene) {
    mFinishSeen = true;
    const game::CarSelectAndCreate& race = game::CarSelectAndCreate::Instance();
    RaceResult result;
    result.buildIndex = scene.BuildIndex();
    result.timeText = TimeTextOf(race);
    result.coins = static_cast<int>(race.OffroadCoin);
    result.adTokens = static_cast<int>(race.AdsCoin);
    result.checkpoints = mCheckpointsReached;
    mResults.push_back(result);
    engine::Log::Info("autopilot: level " + std::to_string(mResults.size()) + " finished in scene " +
                      std::to_string(result.buildIndex) + ": " + result.timeText + ", coins " +
                      std::to_string(result.coins) + ", ad tokens " + std::to_string(result.adTokens));
    mNextPress = engine::Time::Now() + mSettings.pressDelay;
    if (mSettings.levels > 0 && FinishedLevels() >= mSettings.levels) {
        mDone = true;
    }
}

}  // namespace app
