#pragma once

namespace engine {

/// Where a text sits inside its rectangle: vertical position first, then horizontal.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// The face a text is drawn with.
enum class FontStyle { Normal, Bold };

}  // namespace engine
