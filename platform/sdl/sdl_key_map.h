#pragma once

#include <cstdint>

namespace platform::sdl {

/// The engine key code (engine/input/key_code.h) of an SDL key code, or KeyCode::None for a key the
/// engine has no code for. One table holds the whole mapping.
int EngineKeyFromSdl(int32_t sdlKey);

/// The engine key code of an SDL game controller button (SDL_GameControllerButton), or None.
int EngineKeyFromPadButton(int sdlButton);

}  // namespace platform::sdl
