/*
 * Simulates adverts as a small state machine driven by the frame pump: Off, then Loading, Ready,
 * Starting, Playing and back to Loading. The public calls change the phase or queue reports; Step
 * delivers those reports and makes the timed changes. Initialize has to succeed before a placement
 * can be ready, and listeners are called only from Step, not from inside Show or Initialize.
 */
#include "platform/ads/local_ad_service.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/time/time.h"
#include "platform/ads/ad_settings.h"

namespace platform {

LocalAdService::LocalAdService(LocalAdSettings settings)
    : mSettings(std::move(settings)), mPump([this] { Step(); }) {}

void LocalAdService::AddListener(AdListener* listener) {
    if (listener && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void LocalAdService::RemoveListener(AdListener* listener) {
    std::erase(mListeners, listener);
}

void LocalAdService::Initialize(const std::string& gameId, bool testMode) {
    if (mInitialized)
        return;
    // A refusal leaves mInitialized false, so a later call with a valid identifier still starts
    // the service.
    if (!IsValidAdGameId(gameId)) {
        std::string message = "advertising service not initialised: game identifier '" + gameId +
                              "' is not seven decimal digits";
        engine::Log::Error(message);
        Queue([message](AdListener& l) { l.OnAdError(message); });
        return;
    }
    mInitialized = true;
    mGameId = gameId;
    mTestMode = testMode;
    mPhase = Phase::Loading;
    mPhaseStart = engine::Time::UnscaledNow();
    mPump.Ensure();
}

bool LocalAdService::IsReady(const std::string& placementId) const {
    mPump.Ensure();
    return mPhase == Phase::Ready && std::find(mSettings.placements.begin(), mSettings.placements.end(),
                                               placementId) != mSettings.placements.end();
}

void LocalAdService::Show(const std::string& placementId) {
    ++mShowCount;
    // A call made while a video shows lands here too, since only Phase::Ready counts as ready.
    if (!IsReady(placementId)) {
        std::string message = "placement '" + placementId + "' is not ready";
        Queue([message](AdListener& l) { l.OnAdError(message); });
        Queue([placementId](AdListener& l) { l.OnAdFinished(placementId, ShowResult::Failed); });
        return;
    }
    mShowing = placementId;
    mSkipRequested = false;
    if (mOutcome == ShowResult::Failed) {
        // The advert was taken but cannot play; the next one loads as after any video.
        mPhase = Phase::Loading;
        mPhaseStart = engine::Time::UnscaledNow();
        std::string message = "the advert of placement '" + placementId + "' could not be played";
        Queue([message](AdListener& l) { l.OnAdError(message); });
        Queue([placementId](AdListener& l) { l.OnAdFinished(placementId, ShowResult::Failed); });
        return;
    }
    // Fixed for this video, so a later SetOutcome changes only the next one.
    mPlayingOutcome = mOutcome;
    mPhase = Phase::Starting;
    mPhaseStart = engine::Time::UnscaledNow();
}

double LocalAdService::ShowingSeconds() const {
    return IsShowing() ? engine::Time::UnscaledNow() - mPhaseStart : 0.0;
}

void LocalAdService::Skip() {
    if (IsShowing()) {
        mSkipRequested = true;
        mPump.Ensure();
    }
}

void LocalAdService::Queue(Delivery delivery) {
    mPending.push_back(std::move(delivery));
    mPump.Ensure();
}

// Walks a copy because a listener may add or remove listeners during its report; one added
// meanwhile hears only later reports.
void LocalAdService::Deliver(const Delivery& delivery) {
    // A listener removed by an earlier listener's report is not called any more.
    std::vector<AdListener*> snapshot = mListeners;
    for (AdListener* l : snapshot) {
        if (std::find(mListeners.begin(), mListeners.end(), l) != mListeners.end())
            delivery(*l);
    }
}

// Copies the placement and resets the state before reporting, so a listener that calls Show from
// OnAdFinished finds the service loading, not still playing.
void LocalAdService::Finish(ShowResult result) {
    std::string placement = mShowing;
    mPhase = Phase::Loading;
    mPhaseStart = engine::Time::UnscaledNow();
    mShowing.clear();
    mSkipRequested = false;
    Deliver([placement, result](AdListener& l) { l.OnAdFinished(placement, result); });
}

void LocalAdService::Step() {
    std::vector<Delivery> pending;
    // After the swap, a report queued by a listener during delivery waits for the next Step
    // instead of growing the vector being walked.
    pending.swap(mPending);
    for (const Delivery& d : pending)
        Deliver(d);

    // Read after the deliveries, because a listener may have called Show and restarted
    // mPhaseStart.
    double elapsed = engine::Time::UnscaledNow() - mPhaseStart;
    switch (mPhase) {
        case Phase::Off:
        case Phase::Ready:
            break;
        case Phase::Loading:
            if (elapsed >= mSettings.readySeconds) {
                mPhase = Phase::Ready;
                for (const std::string& placement : mSettings.placements)
                    Deliver([placement](AdListener& l) { l.OnAdReady(placement); });
            }
            break;
        case Phase::Starting: {
            // mPhaseStart is left alone, so the playing time counts from Show.
            mPhase = Phase::Playing;
            std::string placement = mShowing;
            Deliver([placement](AdListener& l) { l.OnAdStarted(placement); });
            break;
        }
        case Phase::Playing:
            // With the default times a Skipped outcome ends the video at 1.5 s and a Finished one
            // at 4 s; Skip ends it at the next step in this phase.
            if (mSkipRequested ||
                (mPlayingOutcome == ShowResult::Skipped && elapsed >= mSettings.skipSeconds))
                Finish(ShowResult::Skipped);
            else if (elapsed >= mSettings.videoSeconds)
                Finish(ShowResult::Finished);
            break;
    }
}

}  // namespace platform
