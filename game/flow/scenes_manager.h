#pragma once

#include <memory>

#include "engine/core/async_operation.h"
#include "engine/scene/component.h"

namespace game {

/// Loading-scene controller: when the saved entry "MainMenu" is present it loads the main menu in the
/// background and activates it after fixed delays. The load handle is shared by every instance.
class ScenesManager : public engine::Behaviour {
public:
    float delayBefore = 0.5f;  ///< seconds from start-up to the start of the load
    float delayAfter = 0.5f;   ///< seconds from progress 0.9 to the activation
    bool finishing = false;

    void Start() override;
    void Update() override;

    void StartLoadScene();
    void ActivateScene();

    /// The program-wide load handle (empty until a controller starts a load).
    static std::shared_ptr<engine::AsyncOperation>& ProgramWideOperation();

    /// Writes "LOADING_LEVEL_INDEX" = 1 and switches at once to the main menu. The index is accepted
    /// for callers' sake and not used: the menu is the only hand-over target.
    static void LoadLevel(int buildIndex);

private:
    engine::Routine LoadRoutine();
};

}  // namespace game
