#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

/// A text widget. Texts do not catch the pointer unless told (raycastTarget is false by default),
/// so a label never hides the button under it.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    const std::string& GetText() const { return mText; }
    void SetText(std::string text) { mText = std::move(text); }

private:
    std::string mText;
};

}  // namespace engine
