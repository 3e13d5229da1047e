#pragma once

#include <string>

#include "engine/scene/component.h"

namespace game {

/// Opens web addresses for the buttons it is bound to.
class OpenURL : public engine::Behaviour {
public:
    /// Asks the system to open the address (http and https only; anything else is refused, logged).
    void OpenTab(const std::string& url);
};

}  // namespace game
