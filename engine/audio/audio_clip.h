#pragma once

#include <memory>
#include <string>

namespace engine {

/// A sound: a name and a length in seconds. Shared between the sources that play it.
class AudioClip {
public:
    /// A negative or NaN length counts as 0.
    AudioClip(std::string name, float lengthSeconds);

    const std::string& Name() const { return mName; }
    float Length() const { return mLength; }

private:
    std::string mName;
    float mLength = 0.0f;
};

}  // namespace engine
