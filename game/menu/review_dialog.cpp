#include "game/menu/review_dialog.h"

#include "engine/log/log.h"
#include "platform/review/local_review_manager.h"

namespace game {

void ReviewDialog::Rate() {
    // A store would open its rating page here; the local service has none to open.
    engine::Log::Info("review: the player chose to rate");
    platform::AnswerLocalReviewFlow();
}

void ReviewDialog::Later() {
    engine::Log::Info("review: the player chose later");
    platform::AnswerLocalReviewFlow();
}

void ReviewDialog::Show(bool shown) {
    if (shown == mShown)
        return;
    mShown = shown;
    if (engine::GameObject* o = root.Get())
        o->SetActive(shown);
    mSoundPause.Set(shown);
}

void ReviewDialog::Update() {
    Show(platform::LocalReviewFlowsOpen() > 0);
}

void ReviewDialog::OnDestroy() {
    Show(false);
}

}  // namespace game
