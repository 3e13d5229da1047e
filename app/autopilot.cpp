/*
 * Plays the game without a person, one Step per frame, choosing between menu and race by the
 * active scene's build index. A new scene serial first resets all per-scene state; then a watchdog
 * checks that a race gets going, and only then does the menu or race logic run. In a race the
 * checkpoints are reported first, then an open finish panel, an overturned vehicle and the race
 * timeout are handled in that order, and driving comes last. Driving turns the route's current
 * checkpoint into an aim point, a speed limit and one input for the vehicle. Once done or failed,
 * Step does nothing more.
 */
#include "app/autopilot.h"
#include "app/scripted_clicks.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/scene_manager.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "game/race/car_select_and_create.h"
#include "game/race/finish_panel.h"
#include "game/race/waypoint.h"
#include "game/race/waypoint_controller.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"

namespace app {
namespace {

constexpr int kMenuBuildIndex = 1;
// Each build index from here up is played as a race. A scene below the menu's index gets no play
// at all, though the wait for a race start still counts there.
constexpr int kFirstLevelBuildIndex = 2;

// Prefers the finish clock, falls back to the running one, and gives a placeholder when the scene
// has neither, so a result always has some text.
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
    // PressWidget runs only after the button was found and can be pressed, so callers may retry
    // every frame and read false as "not yet".
    return button && button->IsInteractable() && PressWidget(name);
}

// Works in the vehicle's own frame, where x is to the right and z ahead. With the default settings
// a target 12.5 degrees to the right gives half steering, and the wanted speed falls from 21 to
// about 17.7 m/s. speedLimit caps that speed after the turn is counted in.
platform::DrivingInput Autopilot::Steer(const glm::vec3& localTarget, float forwardSpeed,
                                        const AutopilotSettings& settings, float speedLimit) {
    platform::DrivingInput input;
    const float angle = glm::degrees(std::atan2(localTarget.x, localTarget.z));
    input.steer = std::clamp(angle / settings.fullLockAngle, -1.0f, 1.0f);
    // Slow down the more the target lies off the nose.
    const float sharpness = std::min(std::fabs(angle) / 60.0f, 1.0f);
    const float wanted =
        std::min(settings.cruiseSpeed + (settings.turnSpeed - settings.cruiseSpeed) * sharpness, speedLimit);
    const float error = wanted - forwardSpeed;
    // Throttle and brake exclude each other: one of them stays at its default. Being 2.5 m/s too
    // slow gives full throttle, being 4 m/s too fast gives full brake, and smaller errors give a
    // proportional share.
    if (error >= 0.0f) {
        input.throttle = std::clamp(error * 0.4f, 0.0f, 1.0f);
    } else {
        input.brake = std::clamp(-error * 0.25f, 0.0f, 1.0f);
    }
    return input;
}

// Casts three level rays, left, ahead and right, and adds up their pushes; the caller adds the sum
// to its steering. With a reach of 14 m, a hit 7 m away on the right feeler has closeness 0.5 and
// pushes 0.3 to the left.
float Autopilot::AvoidObstacles(const platform::VehicleController& vehicle,
                                const AutopilotSettings& settings) {
    const engine::Transform* pose = vehicle.GetTransform();
    const glm::vec3 forward = glm::normalize(glm::vec3(pose->Forward().x, 0.0f, pose->Forward().z));
    const glm::vec3 right{forward.z, 0.0f, -forward.x};
    // The reach grows with speed so that the warning time stays the same: at 21 m/s it is 25.2 m
    // instead of the default 14.
    const float reach =
        std::max(settings.lookAhead, std::fabs(vehicle.ForwardSpeed()) * settings.lookAheadSeconds);
    // Feelers start at the front of the body, a little above the ground, and run level: a hill
    // they meet is climbable when it lies below their reach's slope, so only near hits count.
    const glm::vec3 origin = pose->Position() + forward * 2.6f + glm::vec3(0.0f, settings.feelerHeight, 0.0f);
    const float side = glm::radians(settings.feelerAngle);
    float push = 0.0f;
    for (int i = -1; i <= 1; ++i) {
        const float a = side * static_cast<float>(i);
        const glm::vec3 direction = forward * std::cos(a) + right * std::sin(a);
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(origin, direction, hit, reach, settings.obstacleLayers,
                                      engine::QueryTriggerInteraction::Ignore)) {
            continue;
        }
        const float closeness = 1.0f - hit.distance / reach;
        // Something ahead or to one side: turn toward the other side (straight ahead: away from the
        // surface's normal).
        const float away =
            i != 0 ? -static_cast<float>(i) : (glm::dot(hit.normal, right) >= 0.0f ? 1.0f : -1.0f);
        // The side feelers count for less than the middle one. In a gap with equal hits on both
        // sides their pushes cancel, and the vehicle keeps its course.
        push += away * closeness * (i == 0 ? 1.0f : 0.6f);
    }
    return std::clamp(push, -1.0f, 1.0f);
}

bool Autopilot::SoftGroundAhead(const platform::VehicleController& vehicle,
                                const AutopilotSettings& settings) {
    const engine::Transform* pose = vehicle.GetTransform();
    const glm::vec3 forward = glm::normalize(glm::vec3(pose->Forward().x, 0.0f, pose->Forward().z));
    // Probes straight down every 5 m, starting under the vehicle itself: with the default 25 m
    // that is six rays. Each starts 6 m above the vehicle's height and ends 6 m below it, so soft
    // ground on a slope is still met.
    for (float ahead = 0.0f; ahead <= settings.softGroundLookAhead; ahead += 5.0f) {
        const glm::vec3 from = pose->Position() + forward * ahead + glm::vec3(0.0f, 6.0f, 0.0f);
        if (engine::Physics::Raycast(from, {0.0f, -1.0f, 0.0f}, 12.0f, content::kSoftGroundLayers)) {
            return true;
        }
    }
    return false;
}

// Looks the route up each frame until it is found, then never again in this scene. After that a
// null result means the route is gone, which ReportCheckpoints relies on.
game::WaypointController* Autopilot::Route(engine::Scene& scene) {
    if (!mRouteFound) {
        // The route wakes with the chosen start's group, shortly after the scene starts.
        if (game::WaypointController* route = scene.FindComponent<game::WaypointController>()) {
            mRoute = engine::Ref<game::WaypointController>(route);
            mRouteFound = true;
            float length = 0.0f;
            glm::vec3 previous{0.0f};
            bool first = true;
            // The length starts at the vehicle when there is one; otherwise the first waypoint
            // only sets the starting point and adds nothing.
            if (platform::VehicleController* vehicle = platform::VehiclePackage::CurrentVehicle()) {
                previous = vehicle->GetTransform()->Position();
                first = false;
            }
            for (const game::WaypointComponents& entry : route->waypointList) {
                if (const game::Waypoint* point = entry.waypoint.Get()) {
                    const glm::vec3 at = point->GetTransform()->Position();
                    if (!first) {
                        length += glm::length(at - previous);
                    }
                    previous = at;
                    first = false;
                }
            }
            // Straight distances between waypoints set the time allowed: a route of 1000 m gets
            // 120 + 350 = 470 s by default.
            mRaceTimeout = mSettings.raceTimeout + mSettings.secondsPerMetre * length;
        }
    }
    return mRoute.Get();
}

// Returns the panel only while it is actually on display, so a non-null result means the race is
// over.
const game::FinishPanel* Autopilot::OpenFinish(engine::Scene& scene) {
    if (!mFinish) {
        mFinish = engine::Ref<game::FinishPanel>(scene.FindComponent<game::FinishPanel>());
    }
    const game::FinishPanel* finish = mFinish.Get();
    return finish && finish->FinishPanel1 && finish->FinishPanel1->ActiveInHierarchy() ? finish : nullptr;
}

void Autopilot::Step() {
    engine::SceneManager* scenes = engine::SceneManager::Current();
    engine::Scene* scene = scenes ? scenes->ActiveScene() : nullptr;
    if (!scene || mDone || mFailed) {
        return;
    }
    // Must come before everything else: the steps below would otherwise act on the route, timers
    // and flags of the scene before.
    if (scene->Serial() != mSceneSerial) {
        EnterScene(*scene);
    }
    if (LevelStartOverdue(*scene)) {
        return;
    }
    if (scene->BuildIndex() == kMenuBuildIndex) {
        StepMenu();
    } else if (scene->BuildIndex() >= kFirstLevelBuildIndex) {
        StepRace(*scene);
    }
}

// Clears what belongs to one scene load. The results, the restart count and mAwaitingRaceSince are
// left alone on purpose: the wait for a race must run on across scene loads, or a run bouncing
// between scenes would never time out.
void Autopilot::EnterScene(engine::Scene& scene) {
    mSceneSerial = scene.Serial();
    mSceneStart = engine::Time::Now();
    mNextPress = mSceneStart + mSettings.pressDelay;
    mMenuStep = 0;
    mCheckpointsReached = 0;
    mCheckpointsTotal = 0;
    mFinishSeen = false;
    mLeaving = false;
    mTargetId = {};
    mBackUpUntil = -1.0;
    mRoute = {};
    mRouteFound = false;
    mFinish = {};
    mRaceTimeout = mSettings.raceTimeout;
    mLineIndex = -1;
    mUprightTime = mSceneStart;
    mRestarting = false;
    mRestartPressedAt = -1.0;
}

bool Autopilot::LevelStartOverdue(const engine::Scene& scene) {
    // Unscaled: a restart that never comes leaves the game paused.
    const double now = engine::Time::UnscaledNow();
    // A race runs once its vehicle is there: a level scene that leaves again at once starts none.
    if (scene.BuildIndex() >= kFirstLevelBuildIndex &&
        platform::VehiclePackage::CurrentVehicle() != nullptr && !mLeaving && !mRestarting) {
        // A negative value means the clock is stopped; the next frame without a running race
        // starts it afresh.
        mAwaitingRaceSince = -1.0;
        return false;
    }
    if (mAwaitingRaceSince < 0.0) {
        mAwaitingRaceSince = now;
    }
    if (now - mAwaitingRaceSince <= mSettings.levelStartTimeout) {
        return false;
    }
    engine::Log::Error("autopilot: no race started within " +
                       std::to_string(static_cast<int>(mSettings.levelStartTimeout)) +
                       " s of the run's start or of leaving the last race");
    mFailed = true;
    return true;
}

// Works over several frames: first Pause is pressed, then mRestarting keeps this method trying
// Restart until EnterScene clears the flag for the reloaded race. While it returns true, StepRace
// neither drives nor checks the race timeout.
bool Autopilot::RestartIfOverturned() {
    const double now = engine::Time::Now();
    if (mRestarting) {
        // The pause panel shows its Restart a frame after Pause was pressed; the race then fades
        // out and loads again, which takes a while: one press, another only if nothing came of it.
        constexpr double kRestartRetrySeconds = 10.0;
        if ((mRestartPressedAt < 0.0 || now - mRestartPressedAt > kRestartRetrySeconds) &&
            PressButton(content::race_buttons::Restart)) {
            mRestartPressedAt = now;
            engine::Log::Info("autopilot: pressed 'Restart'");
        }
        return true;
    }
    platform::VehicleController* vehicle = platform::VehiclePackage::CurrentVehicle();
    // An up vector with y above 0.3 means a tilt of less than about 72 degrees. Each such frame,
    // and each one without a vehicle, starts the overturned time again, so a short roll does not
    // cause a restart.
    if (!vehicle || vehicle->GetTransform()->Up().y > 0.3f) {
        mUprightTime = now;
        return false;
    }
    if (now - mUprightTime < mSettings.overturnedSeconds) {
        return false;
    }
    // When Pause cannot be pressed, the result stays false and the race goes on; the press is
    // tried again next frame.
    if (PressButton(content::race_buttons::Pause)) {
        ++mRestarts;
        const glm::vec3 at = vehicle->GetTransform()->Position();
        engine::Log::Warning("autopilot: the vehicle lies overturned at (" +
                             std::to_string(static_cast<int>(at.x)) + ", " +
                             std::to_string(static_cast<int>(at.z)) + "); restarting the race (" +
                             std::to_string(mRestarts) + ")");
        mRestarting = true;
    }
    return mRestarting;
}

// Goes through menuButtons one at a time. mNextPress is the earliest time for the next press, and
// the patience for a missing button is counted from it too.
void Autopilot::StepMenu() {
    if (mMenuStep >= mSettings.menuButtons.size()) {
        // The wait starts from mNextPress, which lies pressDelay after the last button, so by
        // default the menu has 15.5 s to go away.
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
    // Reached after a press and also after giving up on a button, so one missing button does not
    // hold up the rest.
    ++mMenuStep;
    mNextPress = engine::Time::Now() + mSettings.pressDelay;
}

void Autopilot::StepRace(engine::Scene& scene) {
    // The next level has been asked for; nothing more is done here until a new scene resets the
    // flag.
    if (mLeaving) {
        return;
    }
    // Before the finish check, so that the last checkpoints are already counted when ReportFinish
    // stores the result.
    ReportCheckpoints(scene);
    if (OpenFinish(scene)) {
        if (!mFinishSeen) {
            ReportFinish(scene);
        }
        // ReportFinish has just set mNextPress, so the next-level button is tried only after the
        // delay. That gives the button time to appear before its absence is taken as the end of
        // the run.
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
    if (RestartIfOverturned()) {
        return;
    }
    game::WaypointController* route = Route(scene);
    // Until the route is found mRaceTimeout holds just the base time, so a race whose route never
    // appears fails as well.
    if (engine::Time::Now() - mSceneStart > mRaceTimeout) {
        engine::Log::Error("autopilot: the race in scene " + std::to_string(scene.BuildIndex()) +
                           " did not finish within " + std::to_string(static_cast<int>(mRaceTimeout)) + " s");
        mFailed = true;
        return;
    }
    engine::GameObject* checkpoint = route ? route->currentWaypoint.Get() : nullptr;
    if (checkpoint) {
        const engine::GameObject* next = nullptr;
        // At the last checkpoint there is no following waypoint; next stays null and Drive then
        // leaves out the corner limit.
        if (route->nextWP >= 0 && route->nextWP < static_cast<int>(route->waypointList.size())) {
            if (const game::Waypoint* point =
                    route->waypointList[static_cast<size_t>(route->nextWP)].waypoint.Get()) {
                next = point->GetGameObject();
            }
        }
        // The line comes from the checkpoint before (or the start) to the current one.
        const int current = route->nextWP - 1;
        if (current != mLineIndex) {
            mLineIndex = current;
            const game::Waypoint* before =
                current >= 1 && current - 1 < static_cast<int>(route->waypointList.size())
                    ? route->waypointList[static_cast<size_t>(current - 1)].waypoint.Get()
                    : nullptr;
            if (before) {
                mLineFrom = before->GetTransform()->Position();
            } else if (platform::VehicleController* vehicle = platform::VehiclePackage::CurrentVehicle()) {
                mLineFrom = vehicle->GetTransform()->Position();
            }
        }
        Drive(*checkpoint, next);
    }
}

// Uses v² = safe² + 2 · braking · distance. For a right-angled turn 20 m ahead, the defaults give
// a safe speed of 5 m/s and a limit of about 12 m/s here. Heights are ignored.
float Autopilot::CornerSpeed(const glm::vec3& position, const glm::vec3& checkpoint, const glm::vec3& next,
                             const AutopilotSettings& settings) {
    const glm::vec2 in{checkpoint.x - position.x, checkpoint.z - position.z};
    const glm::vec2 out{next.x - checkpoint.x, next.z - checkpoint.z};
    // With no length on one side there is no direction to normalize, so no turn can be measured
    // and cruising speed applies.
    if (glm::length(in) < 1e-3f || glm::length(out) < 1e-3f) {
        return settings.cruiseSpeed;
    }
    const float turn =
        glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(in), glm::normalize(out)), -1.0f, 1.0f)));
    const float sharpness = std::min(turn / 60.0f, 1.0f);
    const float safe = settings.cruiseSpeed + (settings.turnSpeed - settings.cruiseSpeed) * sharpness;
    // The speed from which the vehicle can brake to the safe one before the checkpoint's middle.
    return std::sqrt(safe * safe + 2.0f * settings.cornerBraking * glm::length(in));
}

// Builds one input in layers, and the order matters: Steer's base input, the soft-ground throttle
// cap, obstacle avoidance, the steering lock for the current speed, and finally backing up, which
// overrides what came before.
void Autopilot::Drive(const engine::GameObject& checkpoint, const engine::GameObject* next) {
    platform::VehicleController* vehicle = platform::VehiclePackage::CurrentVehicle();
    if (!vehicle) {
        return;
    }
    const engine::Transform* pose = vehicle->GetTransform();
    // Along the line rather than straight at the checkpoint: aim a little ahead of the nearest point
    // of the line, so a vehicle that came off it (cutting the last corner, avoiding a rock) rejoins
    // the road instead of running along its bank.
    const glm::vec3 target = checkpoint.GetTransform()->Position();
    const glm::vec3 line = target - mLineFrom;
    const float lineLength = glm::length(glm::vec2(line.x, line.z));
    glm::vec3 aim = target;
    // A line of a metre or less gives no usable direction, and dividing by its length would blow
    // up; the checkpoint itself is the aim then.
    if (lineLength > 1.0f) {
        const glm::vec3 p = pose->Position();
        const float along =
            glm::dot(glm::vec2(p.x - mLineFrom.x, p.z - mLineFrom.z), glm::vec2(line.x, line.z)) /
            (lineLength * lineLength);
        // Position along the line as a fraction from 0 to 1. On a 100 m line, a vehicle level with
        // the 30 m point gets 0.3 + 0.14 and aims at the 44 m point; from 86 m on it aims at the
        // checkpoint.
        const float ahead = std::clamp(along, 0.0f, 1.0f) + mSettings.lineLookAhead / lineLength;
        aim = ahead >= 1.0f ? target : mLineFrom + line * ahead;
    }
    glm::vec3 local = pose->InverseTransformPoint(aim);
    local.y = 0.0f;
    const float speed = vehicle->ForwardSpeed();
    const bool soft = SoftGroundAhead(*vehicle, mSettings);
    // The huge value stands for no limit. Each condition below can only lower it, so the strictest
    // one wins.
    float limit = soft ? mSettings.softGroundSpeed : 1e9f;
    // Down a steep grade the way a driver takes it: slowly, so that braking never tips the vehicle.
    if (pose->Forward().y < -std::sin(glm::radians(mSettings.steepGrade))) {
        limit = std::min(limit, mSettings.downhillSpeed);
    }
    if (next) {
        limit = std::min(limit, CornerSpeed(pose->Position(), checkpoint.GetTransform()->Position(),
                                            next->GetTransform()->Position(), mSettings));
    }
    platform::DrivingInput input = Steer(local, speed, mSettings, limit);
    // Gently through mud and sand: full power against the heavy drag would lift the nose.
    if (soft) {
        input.throttle = std::min(input.throttle, mSettings.softGroundThrottle);
    }
    // Around what stands in the way, as a driver's eyes would see it; the nearer the checkpoint,
    // the less: a checkpoint is never behind an obstacle on its own line.
    if (glm::length(local) > 12.0f) {
        input.steer = std::clamp(input.steer + AvoidObstacles(*vehicle, mSettings), -1.0f, 1.0f);
    }
    // Applied after the avoidance so that it holds for the sum: at 9 m/s at most half lock is
    // left, and from 18 m/s on the minimum of a quarter. The floor under the speed avoids dividing
    // by zero at standstill.
    const float lock =
        std::clamp(mSettings.lockSpeed / std::max(std::fabs(speed), 1e-3f), mSettings.minimumLock, 1.0f);
    input.steer = std::clamp(input.steer, -lock, lock);

    // Backing up when the vehicle stopped getting nearer (against a wall, turned the wrong way).
    const double now = engine::Time::Now();
    // Progress is measured to the checkpoint and not to the aim point, which moves along with the
    // vehicle.
    glm::vec3 toCheckpoint = target - pose->Position();
    toCheckpoint.y = 0.0f;
    const float distance = glm::length(toCheckpoint);
    const engine::ObjectId targetId = checkpoint.Id();
    // Only a gain of more than half a metre counts as progress, so creeping against a wall does
    // not reset the timer. The hold at the start and a new checkpoint do, as neither means the
    // vehicle is stuck.
    if (vehicle->StartHoldActive() || targetId != mTargetId || distance < mBestDistance - 0.5f) {
        mTargetId = targetId;
        mBestDistance = distance;
        mBestDistanceTime = now;
    }
    if (now < mBackUpUntil) {
        input.throttle = -0.6f;
        input.brake = 0.0f;
        // Steering is mirrored because a vehicle rolling backward swings its nose the other way;
        // it still turns toward the aim.
        input.steer = -input.steer;
    } else if (now - mBestDistanceTime > mSettings.stuckSeconds) {
        mBackUpUntil = now + mSettings.backUpSeconds;
        mBestDistance = distance;
        // Lies in the future, so the stuck time starts only once backing up ends. Without progress
        // the next attempt comes 4.5 s after this one by default.
        mBestDistanceTime = mBackUpUntil;
    }

    if (platform::DrivingControls* controls = platform::VehiclePackage::CurrentControls()) {
        controls->SetButtons(input);
        // Divided by the tilt sensitivity, with a floor against division by zero.
        controls->SetTilt(input.steer / std::max(controls->settings.tiltSensitivity, 1e-3f));
        controls->SetDrag({input.steer, input.throttle});
    } else {
        vehicle->SetInput(input);
    }
}

// Counts upward only. A jump of several checkpoints in one frame still gives one log line each,
// all with the same clock text.
void Autopilot::ReportCheckpoints(engine::Scene& scene) {
    game::WaypointController* route = Route(scene);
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

// mFinishSeen keeps this to one result per scene load, although the panel stays open for many
// frames.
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
    // Checked after the new result is stored, so with levels at 1 the first finish ends the run; 0
    // sets no limit.
    if (mSettings.levels > 0 && FinishedLevels() >= mSettings.levels) {
        mDone = true;
    }
}

}  // namespace app
