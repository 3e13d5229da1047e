#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine_loop.h"
#include "engine/log/log.h"

namespace testing_support {

/// A small engine with a build list of scenes made by lambdas; frames are 1/60 s.
class EngineFixture : public ::testing::Test {
protected:
    using Builder = std::function<void(engine::Scene&)>;

    /// Makes the engine with these scenes (index order) and opens the first one.
    void StartEngine(std::vector<Builder> builders, engine::EngineSettings settings = {}) {
        std::vector<engine::SceneDefinition> list;
        int i = 0;
        for (auto& b : builders)
            list.push_back({"scene" + std::to_string(i++), std::move(b)});
        mEngine = std::make_unique<engine::Engine>(std::move(list), settings);
        ASSERT_TRUE(mEngine->Start());
    }
    void TearDown() override { mEngine.reset(); }

    engine::Engine& Eng() { return *mEngine; }
    engine::Scene* Active() { return mEngine->Scenes().ActiveScene(); }
    void Frames(int n) { mEngine->RunFrames(n); }

    engine::LogCapture mLog;
    std::unique_ptr<engine::Engine> mEngine;
};

}  // namespace testing_support
