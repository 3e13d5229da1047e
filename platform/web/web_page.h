#pragma once

#include <functional>
#include <string>

#include <glm/glm.hpp>

namespace platform::web {

/// Runs frame from every animation callback of the browser, from now on: the browser owns the frame
/// (it stops calling while the page is hidden). Returns at once; main then returns to the browser
/// and the module stays alive, so frame must own what it uses.
void RunFrames(std::function<void()> frame);

/// Stops calling the frame RunFrames gave (from inside it too).
void StopFrames();

/// The page's size in CSS pixels (the canvas fills it).
glm::ivec2 PageSize();

/// Tells the page's script something happened (Module.onGameEvent(name, detail), when it is there):
/// the first frame drawn, a store the browser refused.
void TellPage(const std::string& name, const std::string& detail = "");

/// Opens the address in a new tab of the browser; false when the browser blocked it.
bool OpenInNewTab(const std::string& url);

}  // namespace platform::web
