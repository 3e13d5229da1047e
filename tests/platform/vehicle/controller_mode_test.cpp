/*
 * Checks that the controller mode accepts 0 to 3, keeps its value when given anything else, and is
 * the same value DrivingControls reads and writes. It outlives a test, so both tests end with a
 * reset.
 */
#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "platform/vehicle/controller_mode.h"
#include "platform/vehicle/driving_controls.h"

TEST(ControllerMode, KeepsTheLastValidModeAndRefusesOthers) {
    engine::LogCapture log;
    platform::ResetControllerMode();
    EXPECT_EQ(platform::ControllerMode(), 0);
    // Zero comes last so that each value differs from the one before it and a setter that did
    // nothing would be noticed.
    for (int mode : {1, 2, 3, 0}) {
        platform::SetControllerMode(mode);
        EXPECT_EQ(platform::ControllerMode(), mode);
    }
    platform::SetControllerMode(2);
    platform::SetControllerMode(4);
    platform::SetControllerMode(-1);
    EXPECT_EQ(platform::ControllerMode(), 2);
    // One warning for each refused value, 4 and -1.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 2);
    platform::ResetControllerMode();
}

TEST(ControllerMode, IsTheModeTheDrivingControlsDriveWith) {
    platform::SetControllerMode(2);
    EXPECT_EQ(platform::DrivingControls::ControllerMode(), 2);
    platform::DrivingControls::SetControllerMode(1);
    EXPECT_EQ(platform::ControllerMode(), 1);
    platform::ResetControllerMode();
    EXPECT_EQ(platform::DrivingControls::ControllerMode(), 0);
}
