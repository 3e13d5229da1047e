/*
 * Requests to load are only recorded when made and are carried out by ProcessLoads, so the scene
 * that asks keeps running until then. LoadScene keeps a single index in mDirectLoad, while
 * LoadSceneAsync appends to the queue in mBackground. Both routes, like ActivateNow, meet in
 * Replace, which unloads the old scene before activating the new one. Build runs a definition's
 * code on a scene that is not active yet, so a finished background scene can wait beside the
 * running one.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"

namespace engine {
namespace {
SceneManager* gCurrent = nullptr;
}

SceneManager::SceneManager(std::vector<SceneDefinition> buildList, SceneLoadSettings settings)
    : mBuildList(std::move(buildList)), mSettings(settings) {}

SceneManager::~SceneManager() {
    UnloadActive();
    mBackground.clear();
    // Another manager may have been made current since, and its registration must survive this
    // one's end.
    if (gCurrent == this)
        gCurrent = nullptr;
}

SceneManager* SceneManager::Current() {
    return gCurrent;
}
void SceneManager::SetCurrent(SceneManager* manager) {
    gCurrent = manager;
}

// The range test has to come first because it guards the indexing. An entry with an empty build
// function is refused too, although SceneCountInBuild counts it.
bool SceneManager::IsInBuild(int buildIndex) const {
    return buildIndex >= 0 && buildIndex < SceneCountInBuild() && mBuildList[size_t(buildIndex)].build;
}

std::string SceneManager::SceneName(int buildIndex) const {
    return IsInBuild(buildIndex) ? mBuildList[size_t(buildIndex)].name : std::string();
}

bool SceneManager::CheckIndex(int buildIndex) const {
    if (IsInBuild(buildIndex))
        return true;
    Log::Error("scene build index " + std::to_string(buildIndex) + " is not in the build");
    return false;
}

bool SceneManager::LoadScene(int buildIndex) {
    if (!CheckIndex(buildIndex))
        return false;
    // The last request wins: LoadScene(2) and then LoadScene(5) before the next ProcessLoads
    // builds only 5.
    mDirectLoad = buildIndex;
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (!CheckIndex(buildIndex))
        return nullptr;
    PendingLoad load;
    load.buildIndex = buildIndex;
    load.operation = std::make_shared<AsyncOperation>();
    mBackground.push_back(std::move(load));
    return mBackground.back().operation;
}

std::unique_ptr<Scene> SceneManager::Build(int buildIndex) {
    const SceneDefinition& definition = mBuildList[size_t(buildIndex)];
    auto scene = std::make_unique<Scene>(definition.name, buildIndex);
    definition.build(*scene);
    return scene;
}

void SceneManager::Replace(std::unique_ptr<Scene> scene) {
    // What the scene ending saved (a finish's progress) is on disk before the next one begins, so
    // a kill in the new scene never finds the old one's last group missing.
    Prefs().Flush();
    UnloadActive();
    mActive = std::move(scene);
    Log::Info("scene " + std::to_string(mActive->BuildIndex()) + " active (" + mActive->Name() + ")");
    mActive->Activate();
}

bool SceneManager::ActivateNow(int buildIndex) {
    if (!CheckIndex(buildIndex))
        return false;
    Replace(Build(buildIndex));
    return true;
}

void SceneManager::UnloadActive() {
    if (mActive) {
        // Moving the scene out first means ActiveScene() is already null while Unload runs.
        std::unique_ptr<Scene> old = std::move(mActive);
        old->Unload();
    }
}

void SceneManager::ProcessLoads() {
    if (mDirectLoad >= 0) {
        int index = mDirectLoad;
        // Cleared before Replace, so that a LoadScene made while the new scene wakes is kept for
        // the next call.
        mDirectLoad = -1;
        // A direct load supersedes the background loads that were under way.
        for (PendingLoad& load : mBackground)
            load.operation->MarkDone();
        mBackground.clear();
        Replace(Build(index));
        return;
    }
    if (mBackground.empty())
        return;
    // Loads run one at a time, in the order they were asked for.
    PendingLoad& load = mBackground.front();
    const int frames = std::max(1, mSettings.backgroundLoadFrames);
    if (load.framesBuilt < frames) {
        // The whole scene is built on the first pass; later passes only count. With 3 frames
        // progress goes 0.3, 0.6, 0.9.
        if (!load.scene)
            load.scene = Build(load.buildIndex);
        ++load.framesBuilt;
        // Exactly 0.9 once built: callers compare against that threshold.
        load.operation->SetProgress(
            load.framesBuilt == frames ? 0.9f : 0.9f * float(load.framesBuilt) / float(frames));
    }
    // A load whose activation is held stays at the front, so those queued behind it wait as well.
    if (load.framesBuilt < frames || !load.operation->AllowSceneActivation())
        return;
    // Both are taken out before the erase, which destroys the entry that load refers to.
    std::shared_ptr<AsyncOperation> operation = load.operation;
    std::unique_ptr<Scene> scene = std::move(load.scene);
    mBackground.erase(mBackground.begin());
    Replace(std::move(scene));
    operation->MarkDone();
}

}  // namespace engine
