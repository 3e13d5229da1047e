#pragma once

#include <memory>

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/flow/fade_load_sequence.h"

namespace game {

/// The boot scene's controller: writes "PreLoad", fades out and hands over to the main menu
/// (build index 1) with the boot variant of the fade-and-load sequence.
class OpenLoadingScenes : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> FadeBackGround;
    engine::Ref<engine::GameObject> loading;
    engine::Ref<engine::Image> loadingBar;
    engine::Ref<engine::Text> text;

    /// The background load of the menu; empty until it starts.
    const std::shared_ptr<engine::AsyncOperation>& sceneLoadingOperation() const {
        return mSequence.Operation();
    }

    void Awake() override;
    void Update() override;

    /// Outcomes of a request for permission to write external storage, in the order granted, denied,
    /// denied with "never ask again". Nothing in the game asks for it on desktop; a phone port maps
    /// the platform's answer here.
    void OnStoragePermissionGranted();
    void OnStoragePermissionDenied();
    void OnStoragePermissionDeniedAndDontAskAgain();

private:
    FadeLoadSequence mSequence;
};

}  // namespace game
