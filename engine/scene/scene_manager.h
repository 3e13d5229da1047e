#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/scene/scene.h"

namespace engine {

/// One entry of the build list: a scene's name and the code that builds its objects.
struct SceneDefinition {
    std::string name;
    std::function<void(Scene&)> build;
};

/// Settings of scene loading.
struct SceneLoadSettings {
    /// Frames a background load takes to build its scene; progress rises evenly to 0.9 over them.
    int backgroundLoadFrames = 3;
};

/// The build list and the active scene. Loads replace the active scene at the end of a frame.
class SceneManager {
public:
    explicit SceneManager(std::vector<SceneDefinition> buildList, SceneLoadSettings settings = {});
    ~SceneManager();

    /// The running engine's scene manager, or null when no engine runs.
    static SceneManager* Current();
    static void SetCurrent(SceneManager* manager);

    int SceneCountInBuild() const { return static_cast<int>(mBuildList.size()); }
    bool IsInBuild(int buildIndex) const;
    /// Name of the scene at a build index; empty when not in the build.
    std::string SceneName(int buildIndex) const;

    Scene* ActiveScene() const { return mActive.get(); }
    /// Build index of the active scene; -1 when none.
    int ActiveBuildIndex() const { return mActive ? mActive->BuildIndex() : -1; }

    /// Replaces the active scene with a fresh build of that index at the end of this frame.
    /// An index outside the build logs an error and changes nothing; returns false then.
    bool LoadScene(int buildIndex);
    /// Builds the scene across the next frames; it replaces the active scene once built and its
    /// activation is allowed. While activation is held progress stops at 0.9 and done stays false.
    /// An index outside the build logs an error and returns null.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    /// Engine side: builds and activates a scene right away (the first scene of a run).
    bool ActivateNow(int buildIndex);
    /// Engine side, end of frame: advances background loads and performs replacements.
    void ProcessLoads();
    /// Engine side: unloads the active scene (at quit).
    void UnloadActive();

private:
    struct PendingLoad {
        int buildIndex = -1;
        std::shared_ptr<AsyncOperation> operation;
        std::unique_ptr<Scene> scene;
        int framesBuilt = 0;
    };
    bool CheckIndex(int buildIndex) const;
    std::unique_ptr<Scene> Build(int buildIndex);
    void Replace(std::unique_ptr<Scene> scene);

    std::vector<SceneDefinition> mBuildList;
    SceneLoadSettings mSettings;
    std::unique_ptr<Scene> mActive;
    int mDirectLoad = -1;
    std::vector<PendingLoad> mBackground;
};

}  // namespace engine
