// Level strings: the text form of a chosen level ("2,1,0"), parsed from scene data and saved keys.
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "game/menu/level_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    fuzz::Scratch();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<std::vector<int>> numbers = game::ParseLevelNumbers(text);
    // Whatever parsed must come back from its own text.
    if (numbers && numbers->size() >= 3) {
        const std::string again = game::MakeLevelString((*numbers)[0], (*numbers)[1], (*numbers)[2]);
        std::optional<std::vector<int>> reparsed = game::ParseLevelNumbers(again);
        if (!reparsed || reparsed->size() != 3 || (*reparsed)[0] != (*numbers)[0] ||
            (*reparsed)[1] != (*numbers)[1] || (*reparsed)[2] != (*numbers)[2])
            fuzz::Fail();
    }
    return 0;
}
