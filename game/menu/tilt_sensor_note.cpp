/*
 * Keeps the settings line in step with the accelerometer's presence, writing the text only when it
 * differs.
 */
#include "game/menu/tilt_sensor_note.h"

#include "engine/input/input.h"

namespace game {

void TiltSensorNote::Update() {
    engine::Text* line = text.Get();
    if (!line)
        return;
    const std::string& wanted = engine::Input::HasAccelerometer() ? withSensor : withoutSensor;
    if (line->GetText() != wanted)
        line->SetText(wanted);
}

}  // namespace game
