/*
 * Runs the local advert service on engine frames and checks its timing and the order of its
 * listener calls. A Recorder turns each callback into a line of text, so a whole sequence can be
 * compared at once. The service has to be initialised with a valid identifier and given time to
 * load before a video can be shown, and each showing uses up the loaded video until the next has
 * loaded. Most waits stop just short of a deadline and then step past it.
 */
#include <string>
#include <vector>

#include "platform/ads/ad_settings.h"
#include "platform/ads/local_ad_service.h"
#include "tests/support/engine_fixture.h"

using namespace platform;

namespace {

class Recorder : public AdListener {
public:
    void OnAdReady(const std::string& p) override { calls.push_back("ready " + p); }
    void OnAdError(const std::string& m) override { calls.push_back("error " + m); }
    void OnAdStarted(const std::string& p) override { calls.push_back("started " + p); }
    void OnAdFinished(const std::string& p, ShowResult r) override {
        // The result is written as its number: 0 for failed, 1 for skipped, 2 for finished.
        calls.push_back("finished " + p + " " + std::to_string(static_cast<int>(r)));
    }
    std::vector<std::string> calls;
};

class LocalAds : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        StartEngine({[](engine::Scene&) {}});
        // With these times a video is ready 1 second after initialisation, plays for 3 seconds to
        // its end, and ends after 1 second when the outcome is Skipped.
        mAds = std::make_unique<LocalAdService>(LocalAdSettings{1.0, 3.0, 1.0, {"rewardedVideo"}});
        mAds->AddListener(&mListener);
        // Added twice on purpose: the tests expect each call once, and a single removal must
        // silence the listener.
        mAds->AddListener(&mListener);
    }
    // Converts to frames at 60 per second; adding 0.5 rounds to the nearest, so 1.1 seconds gives
    // 66 frames.
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
    void InitialiseAndWait() {
        mAds->Initialize("1234567", true);
        Seconds(1.1);
        // Drops the "ready" call, so tests see only what their own actions cause.
        mListener.calls.clear();
    }
    std::unique_ptr<LocalAdService> mAds;
    Recorder mListener;
};

}  // namespace

TEST_F(LocalAds, GameIdentifiersAreSevenDigits) {
    for (const char* id : {"1234567", "0000000"})
        EXPECT_TRUE(IsValidAdGameId(id)) << id;
    // The last two have seven characters, but a space or a sign is not a digit.
    for (const char* id : {"", "123456", "12345678", "12345a7", " 123456", "-123456"})
        EXPECT_FALSE(IsValidAdGameId(id)) << id;
}

TEST_F(LocalAds, BecomesReadyShortlyAfterInitialisation) {
    EXPECT_FALSE(mAds->IsReady("rewardedVideo"));
    mAds->Initialize("12345", false);
    Frames(1);
    EXPECT_FALSE(mAds->IsInitialized());
    EXPECT_TRUE(mLog.Contains(engine::LogLevel::Error, "is not seven decimal digits"));
    ASSERT_EQ(mListener.calls.size(), 1u);
    EXPECT_EQ(mListener.calls[0].rfind("error ", 0), 0u);

    mListener.calls.clear();
    // A rejected identifier does not block a later valid one.
    mAds->Initialize("7654321", true);
    EXPECT_TRUE(mAds->TestMode());
    Seconds(0.9);
    EXPECT_FALSE(mAds->IsReady("rewardedVideo"));
    Seconds(0.2);
    EXPECT_TRUE(mAds->IsReady("rewardedVideo"));
    EXPECT_FALSE(mAds->IsReady("banner"));
    EXPECT_EQ(mListener.calls, std::vector<std::string>{"ready rewardedVideo"});
}

TEST_F(LocalAds, VideosEndAsTheOutcomeSays) {
    struct Case {
        ShowResult outcome;
        bool skipByHand;
        double seconds;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {ShowResult::Finished, false, 3.1, {"started rewardedVideo", "finished rewardedVideo 2"}},
        {ShowResult::Skipped, false, 1.1, {"started rewardedVideo", "finished rewardedVideo 1"}},
        {ShowResult::Finished, true, 0.2, {"started rewardedVideo", "finished rewardedVideo 1"}},
        {ShowResult::Failed,
         false,
         0.1,
         {"error the advert of placement 'rewardedVideo' could not be played", "finished rewardedVideo 0"}},
    };
    InitialiseAndWait();
    for (const Case& c : cases) {
        mAds->SetOutcome(c.outcome);
        ASSERT_TRUE(mAds->IsReady("rewardedVideo"));
        mAds->Show("rewardedVideo");
        EXPECT_FALSE(mAds->IsReady("rewardedVideo"));
        if (c.skipByHand) {
            // Gives the video time to report its start before it is skipped.
            Frames(2);
            mAds->Skip();
        }
        Seconds(c.seconds - 0.2);
        // Shortly before the deadline the closing call must still be outstanding. A failure may be
        // reported at once, so that case is allowed its full list already.
        EXPECT_LT(mListener.calls.size(), c.calls.size() + (c.outcome == ShowResult::Failed ? 1 : 0));
        Seconds(0.2);
        EXPECT_EQ(mListener.calls, c.calls) << static_cast<int>(c.outcome);
        Seconds(1.1);  // loads the next one
        mListener.calls.clear();
    }
}

TEST_F(LocalAds, ShowingWhatIsNotReadyFailsAndRemovedListenersHearNothing) {
    mAds->Show("rewardedVideo");
    Frames(1);
    EXPECT_EQ(mListener.calls, (std::vector<std::string>{"error placement 'rewardedVideo' is not ready",
                                                         "finished rewardedVideo 0"}));
    mListener.calls.clear();
    mAds->RemoveListener(&mListener);
    InitialiseAndWait();
    mAds->Show("rewardedVideo");
    Seconds(4);
    EXPECT_TRUE(mListener.calls.empty());
    // Both calls to Show count, including the first, which failed because nothing was ready.
    EXPECT_EQ(mAds->ShowCount(), 2);
}
