#pragma once

#include <filesystem>

#include "content/level_check.h"
#include "content/level_layout.h"
#include "engine/scene/scene_manager.h"

namespace content {

/// Names of the race buttons, which scripts and the autopilot press.
namespace race_buttons {
inline constexpr const char* Pause = "Pause";
inline constexpr const char* Resume = "Resume";
inline constexpr const char* Restart = "Restart";
inline constexpr const char* Menu = "Menu";
inline constexpr const char* NextLevel = "NextLevel";
inline constexpr const char* ResetVehicle = "ResetVehicle";
}  // namespace race_buttons

/// The folder of the level layout files (levels/ under the content folder).
std::filesystem::path LevelsFolder();
/// The layout file of the level scene with that build index: levels/level_NN.json.
std::filesystem::path LevelLayoutFile(int buildIndex);

/// Builds a level scene from a checked layout and its terrain: the race screen, pause and finish
/// panels, fade and loading panel, follow camera with the guide arrow, driving controls, the 25
/// vehicle templates, the terrain and its obstacles, and per start position its marker and its
/// (inactive) object group with the route of checkpoints, the coins, the ad token, its soft ground
/// and puddles. The last checkpoint of each route opens the finish. Walls at the map's edge keep the
/// vehicle on the terrain; a lost vehicle is put back on the route (the race screen's reset button
/// and Backspace do the same).
void BuildLevelScene(engine::Scene& scene, const LevelLayout& layout, const Terrain& terrain);
/// Reads the layout file and its heightmap, checks them, and builds the scene. A bad file is logged
/// (each problem naming the file and the field) and the scene gets only its screens, so the player
/// can still leave it.
void BuildLevelSceneFromFile(engine::Scene& scene, const std::filesystem::path& layoutFile);

/// The build-list entry of the level scene at that build index, read from its layout file when the
/// scene is built.
engine::SceneDefinition LevelSceneDefinition(int buildIndex, std::string name);

}  // namespace content
