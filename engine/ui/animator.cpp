/*
 * Moves each parameter's weight linearly toward 1 or 0 on every Update, according to its boolean.
 */
#include "engine/ui/animator.h"

#include <algorithm>

#include "engine/time/time.h"

namespace engine {

bool Animator::GetBool(const std::string& name) const {
    auto it = mBools.find(name);
    return it != mBools.end() && it->second;
}

void Animator::SetBool(const std::string& name, bool value) {
    mBools[name] = value;
    // Leaves an existing weight alone, so a flip in mid-blend continues from where it stands.
    mWeights.try_emplace(name, 0.0f);
}

float Animator::Weight(const std::string& name) const {
    auto it = mWeights.find(name);
    return it == mWeights.end() ? 0.0f : it->second;
}

void Animator::Update() {
    // With blendSeconds 2 and a 0.5 s frame the step is 0.25; zero or less jumps straight to the
    // target.
    float step = blendSeconds > 0.0f ? Time::DeltaTime() / blendSeconds : 1.0f;
    for (auto& [name, weight] : mWeights) {
        float target = GetBool(name) ? 1.0f : 0.0f;
        weight = target > weight ? std::min(target, weight + step) : std::max(target, weight - step);
    }
}

}  // namespace engine
