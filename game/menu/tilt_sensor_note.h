#pragma once

#include <string>

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/ui/text.h"

namespace game {

/// A line of the settings panel that says how the tilt mode steers on this device: by tilting it
/// where there is an accelerometer, with the keys or the pad where there is none.
class TiltSensorNote : public engine::Behaviour {
public:
    engine::Ref<engine::Text> text;
    std::string withSensor = "TILT: TILT THE DEVICE TO STEER";
    std::string withoutSensor = "TILT: NO SENSOR, KEYS OR PAD STEER";

    void Update() override;
};

}  // namespace game
