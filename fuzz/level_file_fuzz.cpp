// Level files: a level scene's layout as the content reads it from disk.
#include "content/level_layout.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::filesystem::path file = fuzz::AsFile("level_02.json", data, size);
    std::string error;
    std::optional<content::LevelLayout> layout = content::LoadLevelLayout(file, error);
    // A refusal always says why.
    if (!layout && error.empty())
        fuzz::Fail();
    return 0;
}
