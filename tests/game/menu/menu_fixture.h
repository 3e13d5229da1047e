#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "content/boot_scene.h"
#include "content/menu_scene.h"
#include "engine/app/application.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/engine_loop.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/log/log.h"
#include "engine/render/quality_settings.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "game/menu/main_menu.h"
#include "game/state/saved_keys.h"
#include "platform/ads/ad_service.h"
#include "platform/ads/local_ad_service.h"
#include "platform/review/local_review_manager.h"
#include "platform/vehicle/controller_mode.h"
#include "tests/support/temp_prefs.h"

namespace testing_support {

/// The real boot and menu scenes with three stand-in level scenes (build indices 2 to 4), a
/// temporary saved game, scripted mouse and touch input, and fresh engine-wide settings.
class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto ads = std::make_unique<platform::LocalAdService>();
        mAds = ads.get();
        platform::SetAds(std::move(ads));
        platform::ResetLocalReview();
        platform::ResetControllerMode();
        engine::QualitySettings::Reset();
        engine::AudioListener::Reset();
        engine::Application::Reset();
    }
    void TearDown() override {
        mEngine.reset();
        engine::Input::SetSource(nullptr);
        platform::SetAds(nullptr);
        platform::ResetLocalReview();
        platform::ResetControllerMode();
        engine::QualitySettings::Reset();
        engine::AudioListener::Reset();
        engine::Application::Reset();
    }

    /// Starts the game at a build index (the menu unless told) and runs its first frame.
    void Open(int buildIndex = 1) {
        std::vector<engine::SceneDefinition> list = {{"Boot", content::BuildBootScene},
                                                     {"MainMenu", content::BuildMenuScene}};
        for (int i = 2; i <= 4; ++i)
            list.push_back({"Level" + std::to_string(i), [](engine::Scene& s) { s.CreateObject("Ground"); }});
        mEngine = std::make_unique<engine::Engine>(std::move(list));
        ASSERT_TRUE(mEngine->Start(buildIndex));
        mInput = std::make_shared<engine::ScriptedInput>();
        engine::Input::SetSource(mInput);
        Frames(1);
    }
    /// Closes the game and opens it again on the same saved game.
    void Restart(int buildIndex = 1) {
        mEngine.reset();
        mPrefs.Reopen();
        Open(buildIndex);
    }

    void Frames(int n) { mEngine->RunFrames(n); }
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
    engine::Scene* Active() { return mEngine->Scenes().ActiveScene(); }
    int ActiveIndex() { return mEngine->Scenes().ActiveBuildIndex(); }
    game::MainMenu* Menu() { return Active() ? Active()->FindComponent<game::MainMenu>() : nullptr; }
    /// Runs frames until the menu scene is active and has run a frame.
    bool UntilMenu(int maxFrames = 600) {
        bool reached =
            mEngine->RunUntil([this] { return ActiveIndex() == 1 && Menu() && Menu()->Started(); }, maxFrames);
        Frames(1);
        return reached;
    }

    /// A mouse click in the middle of the shown widget of that name: pressed in one frame,
    /// released in the next (after one frame for the layout).
    void Click(const std::string& name) {
        Frames(1);  // lets a panel shown by the last click lay out its widgets
        engine::GameObject* target = nullptr;
        for (engine::GameObject* o : Active()->Objects()) {
            if (o->Name() == name && o->ActiveInHierarchy())
                target = o;
        }
        ASSERT_NE(target, nullptr) << "no shown widget named " << name;
        auto* rect = target->GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr) << name;
        mInput->SetPointer(rect->ScreenRectangle().Center());
        mInput->PressKey(engine::KeyCode::Mouse0);
        Frames(1);
        mInput->ReleaseKey(engine::KeyCode::Mouse0);
        Frames(1);
    }
    template <class T>
    T* Widget(const std::string& name) {
        engine::GameObject* o = Active()->FindObject(name);
        return o ? o->GetComponent<T>() : nullptr;
    }

    engine::TempPrefs mPrefs;
    engine::LogCapture mLog;
    platform::LocalAdService* mAds = nullptr;
    std::shared_ptr<engine::ScriptedInput> mInput;
    std::unique_ptr<engine::Engine> mEngine;
};

}  // namespace testing_support
