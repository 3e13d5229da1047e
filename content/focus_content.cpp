/*
 * Turns panel descriptions given as object names into the object pointers a focus navigator works
 * with. Each panel is found in the scene first, then its optional widgets beneath it, and the
 * entries keep the order of the input.
 */
#include "content/focus_content.h"

#include "engine/log/log.h"
#include "engine/scene/game_object.h"

namespace content {

namespace {

// The first widget with exactly this name wins. A miss is logged and returns null, so the panel is
// still added without that widget.
engine::Selectable* FindUnder(engine::GameObject& panel, const std::string& name) {
    for (engine::Selectable* s : panel.GetComponentsInChildren<engine::Selectable>(true)) {
        if (s->GetGameObject()->Name() == name)
            return s;
    }
    engine::Log::Error("focus navigation: no widget '" + name + "' under '" + panel.Name() + "'");
    return nullptr;
}

}  // namespace

game::FocusNavigator* AddFocusNavigator(engine::Scene& scene, const std::vector<FocusPanelSpec>& panels) {
    auto* navigator = scene.CreateObject("FocusNavigator")->AddComponent<game::FocusNavigator>();
    for (const FocusPanelSpec& spec : panels) {
        engine::GameObject* panel = scene.FindObject(spec.panel);
        if (!panel) {
            engine::Log::Error("focus navigation: no panel '" + spec.panel + "'");
            // Skips this panel only; the ones after it are still added.
            continue;
        }
        game::FocusPanel entry;
        entry.panel = panel;
        if (!spec.back.empty())
            entry.back = FindUnder(*panel, spec.back);
        if (!spec.defaultButton.empty())
            entry.defaultButton = FindUnder(*panel, spec.defaultButton);
        entry.focusable = spec.focusable;
        navigator->panels.push_back(std::move(entry));
    }
    return navigator;
}

}  // namespace content
