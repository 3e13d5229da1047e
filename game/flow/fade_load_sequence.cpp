/*
 * Runs a scene change as two routines chained on the owner. Begin stores the references and starts
 * Sequence, which starts BackgroundLoad, and that one puts the load handle in mOperation. BarStep,
 * called every frame, reads the handle to move the bar and, in the held variants, to release the
 * new scene. When no load can be started, Fail puts the screen back.
 */
#include "game/flow/fade_load_sequence.h"

#include <algorithm>

#include "engine/scene/scene_manager.h"
#include "engine/time/time.h"
#include "engine/ui/graphic.h"

namespace game {

bool FadeLoadSequence::Begin(engine::Behaviour& owner, const FadeLoadVariant& variant,
                             engine::Ref<engine::Animator> fade, engine::Ref<engine::GameObject> loadingPanel,
                             engine::Ref<engine::Image> loadingBar, std::function<int()> targetIndex) {
    // Only Fail clears mRunning, so once a load has started every later Begin is refused.
    if (mRunning) {
        return false;
    }
    mRunning = true;
    mVariant = variant;
    mFade = fade;
    mLoadingPanel = loadingPanel;
    mLoadingBar = loadingBar;
    mTargetIndex = std::move(targetIndex);
    mOperation.reset();
    if (mFade) {
        mFade->SetBool(kFadeOutParameter, true);
    }
    CatchPointer(true);
    owner.StartCoroutine(Sequence(&owner));
    return true;
}

engine::Routine FadeLoadSequence::Sequence(engine::Behaviour* owner) {
    co_await engine::WaitForSeconds(mVariant.firstWait);
    if (mLoadingPanel) {
        mLoadingPanel->SetActive(true);
    }
    owner->StartCoroutine(BackgroundLoad());
}

engine::Routine FadeLoadSequence::BackgroundLoad() {
    co_await engine::WaitForSeconds(mVariant.secondWait);
    engine::SceneManager* scenes = engine::SceneManager::Current();
    // Asked for after both waits, so a choice changed during the fade still counts. Without a
    // function the target is -1.
    int target = mTargetIndex ? mTargetIndex() : -1;
    std::shared_ptr<engine::AsyncOperation> operation;
    if (scenes) {
        operation = scenes->LoadSceneAsync(target);
    }
    if (!operation) {
        // The manager has logged the missing index; a screen left faded would strand the player.
        Fail();
        co_return;
    }
    // Held before the handle reaches mOperation, because BarStep is what lifts the hold.
    if (mVariant.holdActivation) {
        operation->SetAllowSceneActivation(false);
    }
    mOperation = operation;
    if (mVariant.holdActivation) {
        // Named, not a temporary inside the co_await: the compiler we build with destroys such
        // temporaries twice.
        auto loaded = [operation] { return operation->IsDone() && operation->Progress() >= 0.9f; };
        co_await engine::WaitUntil(loaded);
    } else {
        co_await engine::WaitForOperation(operation);
    }
}

void FadeLoadSequence::CatchPointer(bool catching) {
    // The screen going black belongs to the load: a click there must not reach the buttons under it.
    if (mFade) {
        for (engine::Graphic* graphic : mFade->GetGameObject()->GetComponents<engine::Graphic>()) {
            graphic->raycastTarget = catching;
        }
    }
}

void FadeLoadSequence::Fail() {
    if (mFade) {
        mFade->SetBool(kFadeOutParameter, false);
    }
    CatchPointer(false);
    if (mLoadingPanel) {
        mLoadingPanel->SetActive(false);
    }
    // Cleared before the callback, so onFailed may call Begin again at once.
    mRunning = false;
    if (onFailed) {
        onFailed();
    }
}

void FadeLoadSequence::BarStep() {
    if (!mOperation || !mLoadingBar) {
        return;
    }
    const float progress = mOperation->Progress();
    const float fill = mLoadingBar->FillAmount();
    // With progress 0.5, fill 0.1 and a frame of 0.02 s, the target is 0.7 and the step 0.01, so
    // the bar shows 0.11. At progress 0.9 the target is 1.1, which lets the bar pass 0.9 and
    // release a held scene.
    const float target = progress + 0.2f;
    const float maxStep = 0.5f * engine::Time::DeltaTime();
    const float moved = fill < target ? std::min(target, fill + maxStep) : std::max(target, fill - maxStep);
    mLoadingBar->SetFillAmount(moved);
    if (mVariant.holdActivation && mLoadingBar->FillAmount() > progress) {
        mOperation->SetAllowSceneActivation(true);
    }
}

}  // namespace game
