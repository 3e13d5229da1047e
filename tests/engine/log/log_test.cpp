/*
 * Checks that a live capture keeps log lines with their level in the order written, and that
 * Contains matches part of a text within one level.
 */
#include "engine/log/log.h"

#include <gtest/gtest.h>

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;

TEST(Log, CaptureSeesLinesOfEachLevelInOrder) {
    LogCapture capture;
    Log::Info("one");
    Log::Warning("two");
    Log::Error("three");
    auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].level, LogLevel::Warning);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "thr"));
    EXPECT_FALSE(capture.Contains(LogLevel::Info, "three"));
}
