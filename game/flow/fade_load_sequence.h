#pragma once

#include <functional>
#include <memory>

#include "engine/core/async_operation.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"

namespace game {

/// The constants of one variant of the fade-and-load sequence.
struct FadeLoadVariant {
    double firstWait = 0.0;       ///< seconds from the fade-out to the loading panel
    double secondWait = 0.0;      ///< seconds from the loading panel to the start of the load
    bool holdActivation = false;  ///< the bar step allows the activation once the bar passes the progress
};

inline constexpr FadeLoadVariant kBootFadeLoad{1.5, 0.4, true};
inline constexpr FadeLoadVariant kMenuFadeLoad{2.5, 1.0, false};
inline constexpr FadeLoadVariant kRaceFadeLoad{1.5, 0.4, true};

/// Every move between scenes: fade out, wait, show the loading panel, wait, load the target build
/// index in the background and fill the bar every frame until the new scene takes over. The owner
/// keeps one as a member, starts it once, and calls BarStep every frame.
class FadeLoadSequence {
public:
    /// Sets "FadeOut" on the overlay, which from then on catches the pointer, and starts the
    /// sequence as a routine on the owner. The target
    /// index is asked for when the load starts. Returns false (nothing started) when one already runs.
    bool Begin(engine::Behaviour& owner, const FadeLoadVariant& variant, engine::Ref<engine::Animator> fade,
               engine::Ref<engine::GameObject> loadingPanel, engine::Ref<engine::Image> loadingBar,
               std::function<int()> targetIndex);

    /// Moves the bar toward the load progress + 0.2 by at most 0.5 per second of scaled time; in the held
    /// variants, allows the activation once the bar shows more than the progress. Does nothing while
    /// no load has started.
    void BarStep();

    /// The background load, empty until it starts.
    const std::shared_ptr<engine::AsyncOperation>& Operation() const { return mOperation; }
    bool Running() const { return mRunning; }

    /// Called when the target index is not in the build: the overlay and panel have been put back, so
    /// the owner may let the player try again.
    std::function<void()> onFailed;

private:
    engine::Routine Sequence(engine::Behaviour* owner);
    engine::Routine BackgroundLoad();
    void Fail();
    /// Whether the fade overlay's graphics catch the pointer.
    void CatchPointer(bool catching);

    FadeLoadVariant mVariant;
    engine::Ref<engine::Animator> mFade;
    engine::Ref<engine::GameObject> mLoadingPanel;
    engine::Ref<engine::Image> mLoadingBar;
    std::function<int()> mTargetIndex;
    std::shared_ptr<engine::AsyncOperation> mOperation;
    bool mRunning = false;
};

/// Name of the fade overlay's parameter that plays the fade-out.
inline constexpr const char* kFadeOutParameter = "FadeOut";

}  // namespace game
