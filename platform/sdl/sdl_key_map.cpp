/*
 * Translates SDL key codes and pad buttons into engine key codes through two constant tables, each
 * searched from the top by its own function. A code without a row gives None, which the input code
 * takes as a signal to ignore the event. Supporting another key or button therefore needs just a
 * new row.
 */
#include "platform/sdl/sdl_key_map.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

#include "engine/input/key_code.h"

namespace platform::sdl {

namespace {

using engine::KeyCode::Letter;
namespace Key = engine::KeyCode;

// Several SDL keys may share an engine code, as the three Return rows do, so the table cannot be
// read backwards to a single key.
struct KeyPair {
    SDL_Keycode sdl;
    int engine;
};

// The keys the game and its menus read, plus the common ones around them. SDL names printable keys
// by their unshifted character, as the engine does, so those rows map a code onto itself.
constexpr KeyPair kKeyTable[] = {
    {SDLK_BACKSPACE, Key::Backspace},
    {SDLK_TAB, Key::Tab},
    {SDLK_RETURN, Key::Return},
    {SDLK_KP_ENTER, Key::Return},
    {SDLK_RETURN2, Key::Return},
    {SDLK_ESCAPE, Key::Escape},
    {SDLK_AC_BACK, Key::Escape},  // a phone's back key
    {SDLK_SPACE, Key::Space},
    {SDLK_DELETE, Key::Delete},
    {SDLK_UP, Key::UpArrow},
    {SDLK_DOWN, Key::DownArrow},
    {SDLK_RIGHT, Key::RightArrow},
    {SDLK_LEFT, Key::LeftArrow},
    {SDLK_RSHIFT, Key::RightShift},
    {SDLK_LSHIFT, Key::LeftShift},
    {SDLK_RCTRL, Key::RightControl},
    {SDLK_LCTRL, Key::LeftControl},
    {SDLK_0, Key::Alpha0},
    {SDLK_1, Key::Alpha0 + 1},
    {SDLK_2, Key::Alpha0 + 2},
    {SDLK_3, Key::Alpha0 + 3},
    {SDLK_4, Key::Alpha0 + 4},
    {SDLK_5, Key::Alpha0 + 5},
    {SDLK_6, Key::Alpha0 + 6},
    {SDLK_7, Key::Alpha0 + 7},
    {SDLK_8, Key::Alpha0 + 8},
    {SDLK_9, Key::Alpha0 + 9},
    {SDLK_a, Letter('a')},
    {SDLK_b, Letter('b')},
    {SDLK_c, Letter('c')},
    {SDLK_d, Letter('d')},
    {SDLK_e, Letter('e')},
    {SDLK_f, Letter('f')},
    {SDLK_g, Letter('g')},
    {SDLK_h, Letter('h')},
    {SDLK_i, Letter('i')},
    {SDLK_j, Letter('j')},
    {SDLK_k, Letter('k')},
    {SDLK_l, Letter('l')},
    {SDLK_m, Letter('m')},
    {SDLK_n, Letter('n')},
    {SDLK_o, Letter('o')},
    {SDLK_p, Letter('p')},
    {SDLK_q, Letter('q')},
    {SDLK_r, Letter('r')},
    {SDLK_s, Letter('s')},
    {SDLK_t, Letter('t')},
    {SDLK_u, Letter('u')},
    {SDLK_v, Letter('v')},
    {SDLK_w, Letter('w')},
    {SDLK_x, Letter('x')},
    {SDLK_y, Letter('y')},
    {SDLK_z, Letter('z')},
};

// Kept apart from KeyPair because SDL numbers its buttons separately from its key codes, so the
// same number can occur in both.
struct PadPair {
    SDL_GameControllerButton sdl;
    int engine;
};

// Triggers are absent because SDL reports them as axes. A button without a row, such as a stick
// click, is dropped before it can make its pad the driving one.
constexpr PadPair kPadTable[] = {
    {SDL_CONTROLLER_BUTTON_A, Key::PadSouth},
    {SDL_CONTROLLER_BUTTON_B, Key::PadEast},
    {SDL_CONTROLLER_BUTTON_X, Key::PadWest},
    {SDL_CONTROLLER_BUTTON_Y, Key::PadNorth},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::PadLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::PadRightShoulder},
    {SDL_CONTROLLER_BUTTON_BACK, Key::PadBack},
    {SDL_CONTROLLER_BUTTON_START, Key::PadStart},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::PadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::PadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::PadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::PadRight},
};

}  // namespace

// The first matching row wins, so a second row for the same SDL key would never be reached. SDLK_3
// gives Alpha0 + 3; SDLK_F1 has no row and gives None.
int EngineKeyFromSdl(int32_t sdlKey) {
    const auto* found = std::find_if(std::begin(kKeyTable), std::end(kKeyTable),
                                     [sdlKey](const KeyPair& p) { return p.sdl == sdlKey; });
    return found == std::end(kKeyTable) ? Key::None : found->engine;
}

int EngineKeyFromPadButton(int sdlButton) {
    const auto* found = std::find_if(std::begin(kPadTable), std::end(kPadTable),
                                     [sdlButton](const PadPair& p) { return p.sdl == sdlButton; });
    // The end of the table means no match and must be tested before found is read.
    return found == std::end(kPadTable) ? Key::None : found->engine;
}

}  // namespace platform::sdl
