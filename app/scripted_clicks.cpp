/*
 * Turns texts such as "NAME@SECONDS" into timed presses of widgets in the active scene. Parsed
 * clicks go into a list sorted by time, with an index separating those already pressed from those
 * pending. Stepping once per frame first settles where the clock starts, then presses each click
 * that has come due. A press looks its widget up by name at that moment, so the widget need not
 * exist when the click is added.
 */
#include "app/scripted_clicks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/ref.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/time/time.h"
#include "engine/ui/selectable.h"

namespace app {

bool PressWidget(std::string_view name) {
    engine::SceneManager* scenes = engine::SceneManager::Current();
    engine::Scene* scene = scenes ? scenes->ActiveScene() : nullptr;
    if (!scene) {
        engine::Log::Warning("click on '" + std::string(name) + "' ignored: no scene is active");
        return false;
    }
    engine::Selectable* chosen = nullptr;
    for (engine::GameObject* o : scene->Objects()) {
        if (o->Name() != name || o->IsTemplate())
            continue;
        engine::Selectable* widget = o->GetComponent<engine::Selectable>();
        if (!widget)
            continue;
        // The first match is kept as a fallback while the search goes on for an interactable one,
        // so a disabled button is reported as such and not as missing.
        if (!chosen)
            chosen = widget;
        if (widget->IsInteractable()) {
            chosen = widget;
            break;
        }
    }
    if (!chosen) {
        engine::Log::Warning("click on '" + std::string(name) +
                             "' ignored: no button of that name in scene '" + scene->Name() + "'");
        return false;
    }
    if (!chosen->IsInteractable()) {
        engine::Log::Warning("click on '" + std::string(name) + "' ignored: the button is not interactable");
        return false;
    }
    // The pointer comes, presses, releases and leaves, as a tap would.
    engine::Ref<engine::Selectable> pressed(chosen);
    chosen->PointerEnter();
    chosen->PointerDown();
    chosen->PointerUp();
    chosen->Click();
    // The click may have removed the widget, so the exit goes only to what the reference still
    // yields.
    if (engine::Selectable* still = pressed.Get())
        still->PointerExit();
    return true;
}

bool ParseSeconds(std::string_view text, double& seconds) {
    // Plain decimal digits with at most one point: what strtod takes besides (spaces, a sign, hex,
    // exponents, "inf") is a typing mistake in a script, not a time.
    int digits = 0;
    int points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return false;
        }
    }
    if (digits == 0 || points > 1) {
        return false;
    }
    // A digit string too large for a double comes back as an error here and is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(seconds);
}

bool ParseTimedSpec(std::string_view spec, std::string_view what, std::string_view form, std::string& name,
                    double& seconds) {
    size_t at = spec.rfind('@');
    if (at == std::string_view::npos || at == 0 || at + 1 >= spec.size()) {
        engine::Log::Error(std::string(what) + " '" + std::string(spec) + "' is not " + std::string(form));
        return false;
    }
    std::string number(spec.substr(at + 1));
    if (!ParseSeconds(number, seconds)) {
        engine::Log::Error(std::string(what) + " '" + std::string(spec) + "': '" + number +
                           "' is not a time of 0 or more seconds");
        return false;
    }
    name = std::string(spec.substr(0, at));
    return true;
}

bool ScriptedClicks::Add(std::string_view spec) {
    std::string name;
    double seconds = 0.0;
    if (!ParseTimedSpec(spec, "click", "NAME@SECONDS", name, seconds)) {
        return false;
    }
    Add(std::move(name), seconds);
    return true;
}

void ScriptedClicks::Add(std::string name, double seconds) {
    Click click{std::move(name), seconds};
    // The search starts at the first pending click, so a late addition with a time already past
    // still lands among the pending ones and gets pressed. Equal times keep the order they were
    // added in.
    auto pos = std::upper_bound(mClicks.begin() + static_cast<std::ptrdiff_t>(mNext), mClicks.end(), click,
                                [](const Click& a, const Click& b) { return a.seconds < b.seconds; });
    mClicks.insert(pos, std::move(click));
}

void ScriptedClicks::Step() {
    Step(engine::Time::UnscaledNow());
}

void ScriptedClicks::Step(double unscaledSeconds) {
    if (mOrigin < 0.0) {
        if (mClock == Clock::RunStart) {
            mOrigin = 0.0;
        } else {
            engine::SceneManager* scenes = engine::SceneManager::Current();
            // The clock stays unset and nothing is pressed until a scene with a build index above
            // 0 is active. If that is first seen at 3.2 s, a click at 2.5 comes due at 5.7 s.
            if (!scenes || scenes->ActiveBuildIndex() <= 0)
                return;
            mOrigin = unscaledSeconds;
        }
    }
    const double clock = unscaledSeconds - mOrigin;
    while (mNext < mClicks.size() && mClicks[mNext].seconds <= clock) {
        // Copied: a press may add clicks and move the list.
        std::string name = mClicks[mNext].name;
        // Advanced before the press, so clicks added during it are inserted after this one. The
        // result of the press is not used: a click that finds no usable widget is spent, not
        // retried.
        ++mNext;
        PressWidget(name);
    }
}

}  // namespace app
