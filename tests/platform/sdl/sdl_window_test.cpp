/*
 * Drives a real SdlWindow through SDL's event queue: key presses are queued first, one Pump hands
 * them out, and two recording sinks show which of them got past the window. The requests the
 * window kept for itself are then read back, and a queued quit event must make the next Pump
 * return false.
 */
#include "platform/sdl/sdl_window.h"

#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl/event_sink.h"
#include "tests/platform/gpu/gl_test_context.h"

namespace {

struct Recorder : platform::sdl::EventSink {
    std::vector<SDL_Keycode> keys;
    void HandleEvent(const SDL_Event& event) override {
        if (event.type == SDL_KEYDOWN) {
            keys.push_back(event.key.keysym.sym);
        }
    }
};

void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    // SDL_PushEvent returns 1 only for an event that was queued; 0 means a filter dropped it.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The window's own keys act on the window and stay away from the game; every other key reaches
// every sink; a close request ends the pump.
TEST(SdlWindow, OwnKeysActOnTheWindowAndTheRestGoesToEverySink) {
    testing_support::GlTestContext gl;
    ASSERT_TRUE(gl.Open());
    platform::sdl::SdlWindow& window = gl.Window();
    Recorder first;
    Recorder second;
    window.AddSink(&first);
    window.AddSink(&second);

    PushKey(SDLK_F12);
    PushKey(SDLK_F3);
    // Only the modifier separates this press from the next one, so the expected list holds
    // SDLK_RETURN once.
    PushKey(SDLK_RETURN, KMOD_LALT);
    PushKey(SDLK_RETURN);
    PushKey(SDLK_a);
    EXPECT_TRUE(window.Pump());
    EXPECT_TRUE(window.TakeScreenshotRequest());
    EXPECT_FALSE(window.TakeScreenshotRequest()) << "once per press";
    EXPECT_TRUE(window.TakeStatsToggle());
    EXPECT_EQ(first.keys, (std::vector<SDL_Keycode>{SDLK_RETURN, SDLK_a}));
    EXPECT_EQ(second.keys, first.keys);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window.Pump());
}

}  // namespace
