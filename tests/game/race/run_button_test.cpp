/*
 * Checks that a key can press a button and that only web addresses are passed on to the system.
 * The key tests replace the global input source with a scripted one, run frames, and count clicks
 * through the button's onClick. The address test needs no scene: it swaps the URL opener for a
 * recorder and compares what arrived.
 */
#include "game/race/run_button.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/button.h"
#include "game/race/car_select_and_create.h"
#include "game/race/open_url.h"
#include "tests/game/race/race_fixture.h"

using namespace engine;

namespace {

// Global so that the captureless listener can reach it; it outlives a test, so SetUp must zero it.
int gClicks = 0;

class Keys : public race_test::RaceFixture {
protected:
    void SetUp() override {
        race_test::RaceFixture::SetUp();
        gClicks = 0;
        input = std::make_shared<ScriptedInput>();
        Input::SetSource(input);
    }
    void TearDown() override {
        // The input source is shared by the whole process, so it is removed here to keep one
        // test's keys out of the next.
        Input::SetSource(nullptr);
        race_test::RaceFixture::TearDown();
    }
    std::shared_ptr<ScriptedInput> input;
};

}  // namespace

TEST_F(Keys, TheKeyGoingDownPressesTheButtonOnceEvenWhenTheButtonIsDisabled) {
    StartEngine({[](Scene& s) {
        GameObject* object = s.CreateObject("Pause");
        auto* button = object->AddComponent<Button>();
        button->onClick.AddListener([] { ++gClicks; });
        // Both switches are off, which shows that the key raises onClick without asking whether
        // the button accepts presses.
        button->SetInteractable(false);
        button->SetEnabled(false);
        object->AddComponent<game::RunButton>()->keyPress = KeyCode::Escape;
    }});
    Frames(2);
    EXPECT_EQ(gClicks, 0);
    input->PressKey(KeyCode::Escape);
    Frames(3);
    EXPECT_EQ(gClicks, 1) << "held down, it presses once";
    input->ReleaseKey(KeyCode::Escape);
    // This frame lets the release be seen before the next press; without it, the two could merge
    // into one long hold.
    Frames(1);
    input->PressKey(KeyCode::Escape);
    Frames(1);
    EXPECT_EQ(gClicks, 2);
    input->PressKey(KeyCode::Return);
    Frames(1);
    EXPECT_EQ(gClicks, 2) << "other keys do nothing";
}

TEST_F(Keys, WithoutAButtonOnItsObjectTheKeyIsLoggedAndIgnored) {
    StartEngine({[](Scene& s) {
        s.CreateObject("Lonely")->AddComponent<game::RunButton>()->keyPress = KeyCode::Space;
    }});
    input->PressKey(KeyCode::Space);
    Frames(1);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "RunButton: 'Lonely' has no button"));
}

TEST(OpenTab, WebAddressesGoToTheSystemAndAnythingElseIsRefused) {
    std::vector<std::string> opened;
    // The recorder holds a reference to the local `opened`, so the opener must be reset before
    // this test ends.
    Application::SetUrlOpener([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    LogCapture log;
    game::OpenURL links;
    links.OpenTab("https://example.org/offroad");
    links.OpenTab("file:///etc/passwd");
    game::CarSelectAndCreate setup;
    setup.OpenTab("http://example.org/more");
    setup.OpenTab("javascript:alert(1)");
    Application::SetUrlOpener({});
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/offroad", "http://example.org/more"}));
    // One warning for each refused address: the file: one through OpenURL and the javascript: one
    // through CarSelectAndCreate.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2);
}
