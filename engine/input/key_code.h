#pragma once

namespace engine {

/// The engine's key codes. Printable keys use their lower-case character code ('a' is 97, '0' is
/// 48); mouse buttons are keys too, so one query covers both.
namespace KeyCode {
inline constexpr int None = 0;
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Alpha0 = 48;  ///< '0' to '9' follow
inline constexpr int A = 97;       ///< 'a' to 'z' follow
inline constexpr int Delete = 127;
inline constexpr int UpArrow = 273;
inline constexpr int DownArrow = 274;
inline constexpr int RightArrow = 275;
inline constexpr int LeftArrow = 276;
inline constexpr int RightShift = 303;
inline constexpr int LeftShift = 304;
inline constexpr int RightControl = 305;
inline constexpr int LeftControl = 306;
inline constexpr int Mouse0 = 323;  ///< primary mouse button
inline constexpr int Mouse1 = 324;  ///< secondary mouse button
inline constexpr int Mouse2 = 325;  ///< middle mouse button
/// Game pad buttons, whichever pad pressed them, by their place on the pad.
inline constexpr int PadSouth = 330;  ///< bottom face button
inline constexpr int PadEast = 331;   ///< right face button
inline constexpr int PadWest = 332;   ///< left face button
inline constexpr int PadNorth = 333;  ///< top face button
inline constexpr int PadLeftShoulder = 334;
inline constexpr int PadRightShoulder = 335;
inline constexpr int PadBack = 336;
inline constexpr int PadStart = 337;
inline constexpr int PadUp = 340;  ///< direction pad; down, left and right follow
inline constexpr int PadDown = 341;
inline constexpr int PadLeft = 342;
inline constexpr int PadRight = 343;
/// The key code of a letter 'a' to 'z' (either case); None for anything else.
constexpr int Letter(char c) {
    if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    return c >= 'a' && c <= 'z' ? A + (c - 'a') : None;
}
}  // namespace KeyCode

}  // namespace engine
