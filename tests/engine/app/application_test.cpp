/*
 * Checks which addresses Application agrees to open and that a quit request is remembered. The
 * fixture installs an opener that stores each address instead of starting a browser, so a case can
 * compare the return value, the stored addresses and the logged warnings. The opener and the quit
 * flag live in static state, so TearDown clears both before the next test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/log/log.h"

using namespace engine;

namespace {

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::SetUrlOpener([this](const std::string& url) {
            mOpened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        Application::SetUrlOpener(nullptr);
        Application::Reset();
    }
    std::vector<std::string> mOpened;
    LogCapture mLog;
};

}  // namespace

TEST_F(ApplicationTest, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.org/app?id=1", true},
        {"HTTP://example.org", true},
        {"http://a", true},
        {"ftp://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"http://example.org/a b", false},
        {"http://example.org/\n--flag", false},
        {"http://example.org/;rm -rf", false},
        {"-https://example.org", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // Both recorders start empty for each address, so the counts below belong to this case
        // alone.
        mOpened.clear();
        mLog.Clear();
        EXPECT_EQ(Application::OpenURL(c.url), c.opened) << c.url;
        EXPECT_EQ(mOpened.size(), c.opened ? 1u : 0u) << c.url;
        EXPECT_EQ(mLog.CountLevel(LogLevel::Warning), c.opened ? 0 : 1) << c.url;
    }
    EXPECT_FALSE(Application::IsWebAddress("http://" + std::string(9000, 'a')));
}

TEST_F(ApplicationTest, QuitWithoutAnEngineIsOnlyRecorded) {
    EXPECT_FALSE(Application::IsQuitting());
    Application::Quit();
    EXPECT_TRUE(Application::IsQuitting());
}
