#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

/// A push button: a click calls the listeners of onClick, in the order they were added.
class Button : public Selectable {
public:
    Event<> onClick;

protected:
    void OnClick() override { onClick.Invoke(); }
};

}  // namespace engine
