#pragma once

#include <filesystem>

#include "platform/ads/ad_settings.h"

namespace content {

/// The build's service settings file (content/data/services.json).
std::filesystem::path ServiceSettingsFile();

/// Reads the advertising settings from a services file: "advertising.gameId" (seven decimal
/// digits, as text) and "advertising.testMode" (optional, false when absent). A missing or bad
/// file or field is logged as an error naming the file and the field; the game identifier is then
/// empty, so the service refuses to initialise and the game runs without adverts.
platform::AdSettings LoadAdSettings(const std::filesystem::path& file = ServiceSettingsFile());

}  // namespace content
