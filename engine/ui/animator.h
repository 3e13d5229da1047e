#pragma once

#include <map>
#include <string>

#include "engine/scene/component.h"

namespace engine {

/// An animation state machine reduced to what screens use: named boolean parameters, and a blend
/// weight per parameter that follows it over `blendSeconds` of scaled time (a fade overlay's opacity
/// is the weight of "FadeOut").
class Animator : public Behaviour {
public:
    float blendSeconds = 1.0f;

    bool GetBool(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    /// 0 to 1: how far the state of that parameter has played toward its value.
    float Weight(const std::string& name) const;

    void Update() override;

private:
    std::map<std::string, bool> mBools;
    std::map<std::string, float> mWeights;
};

}  // namespace engine
