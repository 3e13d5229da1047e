// --click specs from the command line ("NAME@SECONDS").
#include <cmath>
#include <string_view>

#include "app/scripted_clicks.h"
#include "fuzz/fuzz_support.h"

// Treats the input bytes as one click spec and traps unless an accepted spec leaves exactly one
// click pending and a refused one leaves none.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    fuzz::Scratch();
    app::ScriptedClicks clicks(app::ScriptedClicks::Clock::RunStart);
    const bool added = clicks.Add(std::string_view(reinterpret_cast<const char*>(data), size));
    if (clicks.Pending() != (added ? 1 : 0))
        fuzz::Fail();
    return 0;
}
