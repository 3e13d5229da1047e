/*
 * Starts the boot hand-over in Awake and drives it from Update. Update has to keep running,
 * because the boot variant holds scene activation and the bar step is what releases it. The label
 * is optional: each permission handler skips it when none is assigned.
 */
#include "game/flow/open_loading_scenes.h"

#include "game/state/saved_keys.h"

namespace game {

namespace {
constexpr int kMainMenuBuildIndex = 1;
}

void OpenLoadingScenes::Awake() {
    SavedGame::SetPreLoad(1);
    mSequence.Begin(*this, kBootFadeLoad, FadeBackGround, loading, loadingBar,
                    [] { return kMainMenuBuildIndex; });
}

void OpenLoadingScenes::Update() {
    mSequence.BarStep();
}

void OpenLoadingScenes::OnStoragePermissionGranted() {
    if (text)
        text->SetText("WRITE_EXTERNAL_STORAGE is permitted NOW!!");
    SavedGame::SetPreLoad(1);
}

void OpenLoadingScenes::OnStoragePermissionDenied() {
    if (text)
        text->SetText("WRITE_EXTERNAL_STORAGE is NOT permitted...");
    SavedGame::SetPreLoad(1);
}

void OpenLoadingScenes::OnStoragePermissionDeniedAndDontAskAgain() {
    if (text)
        text->SetText("WRITE_EXTERNAL_STORAGE is NOT permitted and checked never ask again option");
}

}  // namespace game
