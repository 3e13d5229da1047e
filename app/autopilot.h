#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/level_scene.h"
#include "content/menu_scene.h"
#include "content/track_content.h"
#include "engine/core/ref.h"
#include "engine/scene/scene.h"
#include "platform/vehicle/driving_input.h"

namespace game {
class FinishPanel;
class WaypointController;
}  // namespace game
namespace platform {
class VehicleController;
}

namespace app {

/// Frame time of the autopilot's headless runs unless the command line names another: 30 frames a
/// second, as a modest phone shows them. The physics keeps its own fixed step.
inline constexpr float kAutopilotFrameSeconds = 1.0f / 30.0f;

/// How the autopilot plays.
struct AutopilotSettings {
    /// Buttons pressed in this order in the main menu: open the level list, then start the race.
    std::vector<std::string> menuButtons = {content::menu_buttons::LevelSelect, content::menu_buttons::Start};
    /// Name of the finish panel's button that goes on to the next level.
    std::string nextLevelButton = content::race_buttons::NextLevel;
    /// Seconds of game time before each press, as a person takes a moment to read the screen.
    double pressDelay = 0.5;
    /// Seconds a menu button may take to appear before the autopilot gives up on it and goes on.
    double buttonPatience = 3.0;
    /// Seconds the menu may stay after its last button before the run fails: the start that
    /// should have loaded a race was refused (its scene is not in the build).
    double menuTimeout = 15.0;
    /// Seconds of unscaled time the run may wait for a race to start, from the run's start and from
    /// each press that leaves a race (next level, restart), before it fails: a start that loads no
    /// level (the menu again, say) never lets the menu's own timeout come.
    double levelStartTimeout = 60.0;
    /// End after this many finished levels; 0 goes on until there is no next level.
    int levels = 0;
    /// Driving: speeds (m/s) on straights and in sharp turns, steering lock angle (degrees at which
    /// the steering is full).
    float cruiseSpeed = 21.0f;
    float turnSpeed = 5.0f;
    float fullLockAngle = 25.0f;
    /// Seconds without getting nearer before backing up, and how long to back up.
    double stuckSeconds = 3.0;
    double backUpSeconds = 1.5;
    /// A race that has not finished after raceTimeout seconds of game time plus a second for
    /// every secondsPerMetre metres of its route fails the run.
    double raceTimeout = 120.0;
    double secondsPerMetre = 0.35;
    /// Looking ahead for obstacles: how far the three feelers reach (metres, and at least
    /// lookAheadSeconds of travel), how far left and right the side ones point (degrees), and how
    /// high above the ground they run.
    float lookAhead = 14.0f;
    float lookAheadSeconds = 1.2f;
    float feelerAngle = 22.0f;
    float feelerHeight = 0.6f;
    /// Layers the feelers see: what stands in the way, not the ground.
    uint32_t obstacleLayers = 1u << content::kObstacleLayer;
    /// A vehicle lying on its side or roof this long is given up on: the race is restarted from
    /// the pause panel, as a player would.
    double overturnedSeconds = 3.0;
    /// Soft ground seen this far ahead (or under the wheels) is driven at no more than
    /// softGroundSpeed (m/s), as a driver slows for mud.
    float softGroundLookAhead = 25.0f;
    float softGroundSpeed = 9.0f;
    float softGroundThrottle = 0.45f;
    /// Going down a grade steeper than steepGrade degrees, no faster than downhillSpeed (m/s).
    float steepGrade = 10.0f;
    float downhillSpeed = 9.0f;
    /// How far ahead along the line between two checkpoints the autopilot aims, metres.
    float lineLookAhead = 14.0f;
    /// Deceleration counted on when slowing for a turn at a checkpoint, m/s².
    float cornerBraking = 3.0f;
    /// Steering is held to full lock × lockSpeed / speed above lockSpeed (m/s), as a driver eases
    /// the wheel at speed, but never below minimumLock.
    float lockSpeed = 4.5f;
    float minimumLock = 0.25f;
};

/// What one finished race showed.
struct RaceResult {
    int buildIndex = -1;
    /// The race clock as the finish panel shows it ("Time: 00:21.50").
    std::string timeText;
    /// Coins of this race (checkpoints and pickups).
    int coins = 0;
    int adTokens = 0;
    int checkpoints = 0;
};

/// Plays the game as a person would, one step per frame (the headless runner calls Step at the start
/// of every frame): in the main menu it presses the level-list button and then "Start"; in a race it
/// drives the current vehicle through the driving controls toward the current checkpoint; at the
/// finish panel it presses "NextLevel". Buttons are pressed by name with the widgets' click, so a
/// button that is hidden or not interactable does nothing, as for a person. It logs one line per
/// checkpoint reached and one per finish.
class Autopilot {
public:
    explicit Autopilot(AutopilotSettings settings = {});

    /// One frame of play.
    void Step();
    /// True once the asked number of levels is finished, or a finish offers no next level.
    bool Done() const { return mDone; }
    /// True when a race did not finish in time.
    bool Failed() const { return mFailed; }
    const std::vector<RaceResult>& Results() const { return mResults; }
    int FinishedLevels() const { return static_cast<int>(mResults.size()); }

    /// Taps the shown, interactable button of that name in the active scene, as a finger would;
    /// false (quietly) when there is none.
    static bool PressButton(const std::string& name);
    /// The driving input that heads a vehicle at this pose and speed toward the target.
    static platform::DrivingInput Steer(const glm::vec3& localTarget, float forwardSpeed,
                                        const AutopilotSettings& settings, float speedLimit = 1e9f);
    /// The fastest the vehicle may go at `position` so that it can slow for the turn it takes at the
    /// checkpoint toward the next one.
    static float CornerSpeed(const glm::vec3& position, const glm::vec3& checkpoint, const glm::vec3& next,
                             const AutopilotSettings& settings);
    /// Whether soft ground lies on the way ahead within softGroundLookAhead metres.
    static bool SoftGroundAhead(const platform::VehicleController& vehicle,
                                const AutopilotSettings& settings);
    /// A steering correction, -1 to 1, away from what the feelers in front of the vehicle touch
    /// (obstacles, steep banks); 0 when the way ahead is clear.
    static float AvoidObstacles(const platform::VehicleController& vehicle,
                                const AutopilotSettings& settings);

private:
    void EnterScene(engine::Scene& scene);
    /// Fails the run when no race has started for levelStartTimeout; true once it has.
    bool LevelStartOverdue(const engine::Scene& scene);
    void StepMenu();
    void StepRace(engine::Scene& scene);
    void Drive(const engine::GameObject& checkpoint, const engine::GameObject* next);
    /// Restarts the race from the pause panel once the vehicle has lain overturned too long; true
    /// while it does.
    bool RestartIfOverturned();
    /// The route and finish panel of the race, looked up once they exist.
    game::WaypointController* Route(engine::Scene& scene);
    const game::FinishPanel* OpenFinish(engine::Scene& scene);
    void ReportCheckpoints(engine::Scene& scene);
    void ReportFinish(engine::Scene& scene);

    AutopilotSettings mSettings;
    std::vector<RaceResult> mResults;
    bool mDone = false;
    bool mFailed = false;

    /// The scene load the state below belongs to: a restarted race may reuse the old address.
    std::uint64_t mSceneSerial = 0;
    double mSceneStart = 0.0;
    double mNextPress = 0.0;
    size_t mMenuStep = 0;
    // Race state.
    int mCheckpointsReached = 0;
    int mCheckpointsTotal = 0;
    bool mFinishSeen = false;
    bool mLeaving = false;
    double mBestDistanceTime = 0.0;
    float mBestDistance = 0.0f;
    engine::ObjectId mTargetId;
    double mBackUpUntil = -1.0;
    engine::Ref<game::WaypointController> mRoute;
    bool mRouteFound = false;
    engine::Ref<game::FinishPanel> mFinish;
    double mRaceTimeout = 0.0;
    double mUprightTime = 0.0;
    int mLineIndex = -1;
    glm::vec3 mLineFrom{0.0f};
    bool mRestarting = false;
    /// When Restart was last pressed (engine time); negative when not yet in this race.
    double mRestartPressedAt = -1.0;
    int mRestarts = 0;
    /// Unscaled time since which no race has been running; negative while one runs.
    double mAwaitingRaceSince = -1.0;
};

}  // namespace app
