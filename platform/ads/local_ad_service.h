#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/frame_pump.h"
#include "platform/ads/ad_service.h"

namespace platform {

/// Timing and placements of the local advertising service.
struct LocalAdSettings {
    /// Seconds (unscaled) from initialisation, or from the end of a video, until ready.
    double readySeconds = 1.0;
    /// Seconds (unscaled) a rewarded video lasts when watched to the end.
    double videoSeconds = 4.0;
    /// Seconds (unscaled) after the start at which a skipping player skips.
    double skipSeconds = 1.5;
    /// The placements the service serves.
    std::vector<std::string> placements = {"rewardedVideo", "video"};
};

/// An advertising service without a network that behaves like the real one: it checks the game
/// identifier, becomes ready shortly after initialisation, and plays a video that lasts a few
/// seconds of unscaled time (simulated time in a headless run), reporting started and then
/// finished, skipped when the player skips, or an error. Reports arrive at the start of a frame.
/// The outcome of the next videos can be set (tests; a front end maps the player's skip to Skip).
class LocalAdService : public AdService {
public:
    explicit LocalAdService(LocalAdSettings settings = {});

    void AddListener(AdListener* listener) override;
    void RemoveListener(AdListener* listener) override;
    /// A game identifier that is not seven decimal digits is refused: logged as an error and
    /// reported as an advert error; the service stays uninitialised.
    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsInitialized() const override { return mInitialized; }
    bool IsReady(const std::string& placementId) const override;
    void Show(const std::string& placementId) override;

    /// How the videos shown from now on end: Finished (watched), Skipped (the player skips after
    /// skipSeconds) or Failed (the video cannot play: an error, then a failed finish).
    void SetOutcome(ShowResult outcome) { mOutcome = outcome; }
    ShowResult Outcome() const { return mOutcome; }
    /// The player skips the video now playing: it ends as skipped at the next frame.
    void Skip();
    bool IsShowing() const { return mPhase == Phase::Starting || mPhase == Phase::Playing; }
    /// Unscaled seconds since the video now showing was asked for; 0 when none shows.
    double ShowingSeconds() const;
    /// Seconds a video lasts when watched to the end.
    double VideoSeconds() const { return mSettings.videoSeconds; }
    bool TestMode() const { return mTestMode; }
    const std::string& GameId() const { return mGameId; }
    /// Videos shown since construction (failed ones included).
    int ShowCount() const { return mShowCount; }

private:
    enum class Phase { Off, Loading, Ready, Starting, Playing };
    using Delivery = std::function<void(AdListener&)>;
    void Step();
    void Finish(ShowResult result);
    void Queue(Delivery delivery);
    void Deliver(const Delivery& delivery);

    LocalAdSettings mSettings;
    mutable engine::FramePump mPump;
    std::vector<Delivery> mPending;
    std::vector<AdListener*> mListeners;
    bool mInitialized = false;
    bool mTestMode = false;
    std::string mGameId;
    Phase mPhase = Phase::Off;
    double mPhaseStart = 0.0;
    std::string mShowing;
    ShowResult mOutcome = ShowResult::Finished;
    ShowResult mPlayingOutcome = ShowResult::Finished;
    bool mSkipRequested = false;
    int mShowCount = 0;
};

}  // namespace platform
