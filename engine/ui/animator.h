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
    /// The parameter whose weight is the opacity of the graphics on this object (a fade overlay's
    /// "FadeOut"); empty leaves them opaque.
    std::string opacityParameter;

    bool GetBool(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    /// 0 to 1: how far the state of that parameter has played toward its value.
    float Weight(const std::string& name) const;
    /// The weight of opacityParameter, or 1 when none is named.
    float Opacity() const { return opacityParameter.empty() ? 1.0f : Weight(opacityParameter); }

    void Update() override;

private:
    std::map<std::string, bool> mBools;
    std::map<std::string, float> mWeights;
};

}  // namespace engine
