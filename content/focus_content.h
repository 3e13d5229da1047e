#pragma once

#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "game/navigation/focus_navigator.h"

namespace content {

/// A panel of a screen for the focus navigator, by object names. The back and default widgets are
/// looked up under the panel, so names shared with other panels ("Start") find the right one.
struct FocusPanelSpec {
    std::string panel;
    std::string back;           ///< empty: no back button
    std::string defaultButton;  ///< empty: no default
    bool focusable = true;
};

/// Adds a focus navigator for those panels (topmost first) to the scene. A name that is not found
/// is logged as an error naming it, and that piece is left out.
game::FocusNavigator* AddFocusNavigator(engine::Scene& scene, const std::vector<FocusPanelSpec>& panels);

}  // namespace content
