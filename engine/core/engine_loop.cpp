/*
 * Runs the active scene frame by frame and ends it once. Tick advances time, runs the hooks and
 * scene phases, then processes loads; RunFrames and RunUntil repeat it. A quit request takes
 * effect after the frame-end hooks, and after Shutdown, Tick does nothing.
 */
#include "engine/core/engine_loop.h"

#include <cassert>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"

namespace engine {
namespace {
Engine* gEngine = nullptr;
}

Engine::Engine(std::vector<SceneDefinition> buildList, EngineSettings settings)
    : mSettings(settings), mScenes(std::move(buildList), settings.loading) {
    assert(!gEngine && "only one engine runs at a time");
    gEngine = this;
    SceneManager::SetCurrent(&mScenes);
    Time::Reset(settings.time);
}

Engine::~Engine() {
    // Runs while Current still returns this engine, so quit handlers can reach it.
    Shutdown();
    SceneManager::SetCurrent(nullptr);
    Time::Reset();
    gEngine = nullptr;
}

Engine* Engine::Current() {
    return gEngine;
}

bool Engine::Start(int firstBuildIndex) {
    return mScenes.ActivateNow(firstBuildIndex);
}

void Engine::Tick(float realSeconds) {
    if (mShutDown)
        return;
    Time::BeginFrame(realSeconds < 0.0f ? mSettings.frameSeconds : realSeconds);
    for (auto& hook : mFrameBegin)
        hook();

    if (Scene* scene = mScenes.ActiveScene())
        scene->RunPendingStarts();
    mFixedAccumulator += Time::DeltaTime();
    const double step = Time::FixedDeltaTime();
    Time::SetInFixedStep(true);
    // The remainder carries over: with a step of 0.02, a delta of 0.05 runs two steps and leaves
    // 0.01. The slack admits a step that rounding left just short.
    while (mFixedAccumulator + 1e-9 >= step) {
        mFixedAccumulator -= step;
        if (Scene* scene = mScenes.ActiveScene())
            scene->RunFixedUpdate();
    }
    Time::SetInFixedStep(false);

    if (Scene* scene = mScenes.ActiveScene()) {
        scene->RunPendingStarts();
        scene->RunUpdate();
        scene->RunRoutines();
        scene->RunLateUpdate();
        scene->FlushDestroyed();
    }
    mScenes.ProcessLoads();
    for (auto& hook : mFrameEnd)
        hook();
    if (mQuitRequested)
        Shutdown();
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames && !mShutDown; ++i)
        Tick();
}

bool Engine::RunUntil(const std::function<bool()>& predicate, int maxFrames) {
    for (int i = 0; i < maxFrames && !mShutDown; ++i) {
        if (predicate())
            return true;
        Tick();
    }
    // Tests again because the last Tick may have made the predicate true.
    return predicate();
}

void Engine::Shutdown() {
    if (mShutDown)
        return;
    // Set before the quit handlers run, so a Shutdown or Tick called from one returns at once.
    mShutDown = true;
    if (Scene* scene = mScenes.ActiveScene())
        scene->RunApplicationQuit();
    mScenes.UnloadActive();
    // Quitting waits for the saved game's last commits.
    Prefs().Flush();
}

}  // namespace engine
