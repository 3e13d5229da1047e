#pragma once

#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/text_anchor.h"

namespace engine {

/// A text widget. Texts do not catch the pointer unless told (raycastTarget is false by default),
/// so a label never hides the button under it. The text is UTF-8; a line break starts a new line
/// and a line wider than the rectangle wraps at spaces. Text that does not fit spills over the
/// rectangle rather than being cut.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    /// Height of a line in layout pixels (the reference resolution's pixels).
    int fontSize = 24;
    TextAnchor alignment = TextAnchor::MiddleLeft;
    FontStyle fontStyle = FontStyle::Normal;
    /// Shrink the text (down to half its size, on one line per line break) so it fits the
    /// rectangle, instead of wrapping it: button labels.
    bool bestFit = false;

    const std::string& GetText() const { return mText; }
    void SetText(std::string text) { mText = std::move(text); }

private:
    std::string mText;
};

}  // namespace engine
