#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

/// Presses the widget with that object name in the active scene as a click would: the shown one
/// when several objects share the name. A missing or non-interactable widget is logged as a
/// warning and nothing happens. Returns true when the widget was pressed.
bool PressWidget(std::string_view name);

/// Seconds written as plain decimal digits with at most one point ("2", "2.5", ".5"); false for
/// anything else (a sign, spaces, hex, an exponent).
bool ParseSeconds(std::string_view text, double& seconds);

/// Splits "NAME@SECONDS" at its last '@' (seconds as ParseSeconds reads them). A malformed text is
/// logged as an error naming `what` and the expected `form` ("NAME@SECONDS"); false then.
bool ParseTimedSpec(std::string_view spec, std::string_view what, std::string_view form, std::string& name,
                    double& seconds);

/// Button presses scripted for a headless run ("--click NAME@SECONDS"). The runner calls Step
/// every frame; each press happens once, in time order, in the first frame whose time has reached
/// it. The clock is unscaled time: a scripted Pause stops the game's time, and the Resume after
/// it must still come.
///
/// By default SECONDS counts from the moment the boot scene (build index 0) has handed
/// over, that is from the first frame in which another scene is active: the boot scene is a
/// loading screen of varying length without buttons, and a script means "2.5 s into the menu".
/// Later scene changes (a race, erase all and a new boot) do not restart the clock.
class ScriptedClicks {
public:
    enum class Clock {
        AfterBoot,  ///< from the first frame a scene other than build index 0 is active
        RunStart,   ///< from the engine's start
    };
    explicit ScriptedClicks(Clock clock = Clock::AfterBoot) : mClock(clock) {}

    /// Adds "NAME@SECONDS" (seconds: a finite number, 0 or more). A malformed text is logged as
    /// an error and not added; returns false then.
    bool Add(std::string_view spec);
    void Add(std::string name, double seconds);
    /// Presses every pending click whose time has come on the frame clock's unscaled time.
    void Step();
    /// The same with the unscaled seconds since the run started given.
    void Step(double unscaledSeconds);
    /// Seconds on the clicks' clock at that unscaled time; negative until the clock has started.
    double ClockSeconds(double unscaledSeconds) const {
        return mOrigin < 0.0 ? -1.0 : unscaledSeconds - mOrigin;
    }
    /// Clicks not yet pressed.
    int Pending() const { return static_cast<int>(mClicks.size() - mNext); }

private:
    struct Click {
        std::string name;
        double seconds = 0.0;
    };
    std::vector<Click> mClicks;  // sorted by time, stable for equal times
    size_t mNext = 0;
    Clock mClock;
    double mOrigin = -1.0;  // unscaled time the clock starts from; negative until known
};

}  // namespace app
