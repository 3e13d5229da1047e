#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/scene_manager.h"
#include "engine/time/time.h"

namespace engine {

/// Settings of a running engine.
struct EngineSettings {
    TimeSettings time;
    SceneLoadSettings loading;
    /// Real seconds a frame lasts when the caller does not say (headless runs are fixed-step).
    float frameSeconds = 1.0f / 60.0f;
};

/// The main loop. One frame, in order: input is sampled; fixed steps (fixed update, then each
/// scene system such as physics, which dispatches its contacts); start for behaviours that have not
/// started, then update; routines resume; late update; deferred destroys, then scene loads and
/// replacements; the front end renders. Only one engine runs at a time.
class Engine {
public:
    explicit Engine(std::vector<SceneDefinition> buildList, EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The running engine, or null.
    static Engine* Current();

    SceneManager& Scenes() { return mScenes; }
    const EngineSettings& Settings() const { return mSettings; }

    /// Opens the first scene (build index 0 unless told) at once; its objects wake now.
    bool Start(int firstBuildIndex = 0);
    /// Runs one frame of that many real seconds (the settings' frame duration when negative).
    void Tick(float realSeconds = -1.0f);
    /// Runs frames until the count is reached or quit is asked for.
    void RunFrames(int frames);
    /// Runs frames until the predicate holds or the frame limit is reached; true if it held.
    bool RunUntil(const std::function<bool()>& predicate, int maxFrames);

    /// Asks the loop to end: quit handlers run at the end of the current frame.
    void RequestQuit() { mQuitRequested = true; }
    bool QuitRequested() const { return mQuitRequested; }
    /// Calls every quit handler and unloads the active scene; done once.
    void Shutdown();

    /// Front-end hooks: called at the start of each frame (input) and at its end (rendering).
    void AddFrameBeginHook(std::function<void()> hook) { mFrameBegin.push_back(std::move(hook)); }
    void AddFrameEndHook(std::function<void()> hook) { mFrameEnd.push_back(std::move(hook)); }

private:
    EngineSettings mSettings;
    SceneManager mScenes;
    double mFixedAccumulator = 0.0;
    bool mQuitRequested = false;
    bool mShutDown = false;
    std::vector<std::function<void()>> mFrameBegin;
    std::vector<std::function<void()>> mFrameEnd;
};

}  // namespace engine
