/*
 * Chains delayed calls and a coroutine to bring in build index 1: Start waits, LoadRoutine begins
 * a held load, Update watches its progress, and ActivateScene releases it after a second delay.
 * The steps meet through the static handle, which outlives any single controller.
 */
#include "game/flow/scenes_manager.h"

#include "engine/scene/scene_manager.h"
#include "game/state/saved_keys.h"

namespace game {

namespace {
constexpr int kMainMenuBuildIndex = 1;
}

std::shared_ptr<engine::AsyncOperation>& ScenesManager::ProgramWideOperation() {
    static std::shared_ptr<engine::AsyncOperation> operation;
    return operation;
}

void ScenesManager::Start() {
    Invoke([this] { StartLoadScene(); }, delayBefore);
}

void ScenesManager::StartLoadScene() {
    StartCoroutine(LoadRoutine());
}

engine::Routine ScenesManager::LoadRoutine() {
    if (!SavedGame::HasMainMenu()) {
        co_return;
    }
    (void)SavedGame::MainMenu();
    // The entry is used up before the load is attempted, so a later controller finds none unless
    // it is written again.
    SavedGame::DeleteMainMenu();
    engine::SceneManager* scenes = engine::SceneManager::Current();
    std::shared_ptr<engine::AsyncOperation> operation;
    if (scenes) {
        operation = scenes->LoadSceneAsync(kMainMenuBuildIndex);
    }
    if (!operation) {
        co_return;
    }
    operation->SetAllowSceneActivation(false);
    ProgramWideOperation() = operation;
    co_await engine::WaitForOperation(operation);
}

void ScenesManager::Update() {
    const auto& operation = ProgramWideOperation();
    // The finishing flag makes this instance schedule the activation once rather than again on
    // each later frame.
    if (operation && !finishing && operation->Progress() >= 0.9f) {
        finishing = true;
        Invoke([this] { ActivateScene(); }, delayAfter);
    }
}

void ScenesManager::ActivateScene() {
    if (const auto& operation = ProgramWideOperation()) {
        operation->SetAllowSceneActivation(true);
    }
}

void ScenesManager::LoadLevel(int /*buildIndex*/) {
    SavedGame::SetLoadingLevelIndex(1);
    if (engine::SceneManager* scenes = engine::SceneManager::Current()) {
        scenes->LoadScene(kMainMenuBuildIndex);
    }
}

}  // namespace game
