#include "platform/sdl/front_end.h"

#include <cstdlib>
#include <memory>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl/open_al_audio.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

void PushWindowEvent(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Whether the game is suspended is the front end's one rule, and the sound holds by it: a minimised
// window always suspends, a lost focus only where the settings say so (a scripted run keeps going
// behind another window, its sound too).
TEST(FrontEnd, SuspensionIsOneRuleAndTheSoundHoldsByIt) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();  // the GL driver's own allocations outlive the context
#endif
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    struct Case {
        const char* name;
        bool suspendOnFocusLoss;
        Uint8 away;
        Uint8 back;
        bool suspends;
    };
    const Case cases[] = {
        {"focus lost, scripted run", false, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {"focus lost, player's run", true, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, true},
        {"minimised, scripted run", false, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, true},
        {"minimised, player's run", true, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, true},
    };
    for (const Case& c : cases) {
        platform::sdl::FrontEndSettings settings;
        settings.window.width = 96;
        settings.window.height = 64;
        settings.window.vsync = false;
        settings.suspendOnFocusLoss = c.suspendOnFocusLoss;
        platform::sdl::FrontEnd frontEnd;
        ASSERT_TRUE(frontEnd.Open(settings)) << c.name;
        std::shared_ptr<platform::sdl::OpenAlAudio> sound = platform::sdl::OpenAlAudio::OpenLoopback();
        if (!sound) {
            GTEST_SKIP() << "OpenAL has no loopback device";
        }
        frontEnd.AddService(sound);
        ASSERT_TRUE(frontEnd.BeginFrame());
        EXPECT_FALSE(frontEnd.Suspended()) << c.name;

        PushWindowEvent(c.away);
        ASSERT_TRUE(frontEnd.BeginFrame());
        EXPECT_EQ(frontEnd.Suspended(), c.suspends) << c.name;
        EXPECT_EQ(sound->Suspended(), c.suspends) << c.name << ": the sound follows the front end";
        if (c.suspends) {
            // A service that comes while suspended holds from the start.
            std::shared_ptr<platform::sdl::OpenAlAudio> late = platform::sdl::OpenAlAudio::OpenLoopback();
            ASSERT_TRUE(late);
            frontEnd.AddService(late);
            EXPECT_TRUE(late->Suspended()) << c.name;
        }

        PushWindowEvent(c.back);
        ASSERT_TRUE(frontEnd.Idle());
        EXPECT_FALSE(frontEnd.Suspended()) << c.name;
        EXPECT_FALSE(sound->Suspended()) << c.name;
        frontEnd.Close();
    }
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

}  // namespace
