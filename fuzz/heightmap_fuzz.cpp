// Heightmaps: a level's terrain as a 16-bit greyscale PNG from the content folder.
#include <span>

#include "content/heightmap.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    fuzz::Scratch();
    std::string error;
    std::optional<content::Heightmap> map =
        content::DecodeHeightmap(std::span<const std::uint8_t>(data, size), "fuzz.png", error);
    if (!map) {
        if (error.empty())
            fuzz::Fail();  // a refusal always says why
        return 0;
    }
    // What decodes is a whole grid of an allowed size, and comes back from its own encoding.
    if (!content::Heightmap::SideAllowed(map->width) || !content::Heightmap::SideAllowed(map->depth) ||
        map->samples.size() != static_cast<size_t>(map->width) * static_cast<size_t>(map->depth))
        fuzz::Fail();
    const std::vector<std::uint8_t> again = content::EncodeHeightmap(*map);
    std::optional<content::Heightmap> back = content::DecodeHeightmap(again, "again.png", error);
    if (!back || back->width != map->width || back->depth != map->depth || back->samples != map->samples)
        fuzz::Fail();
    return 0;
}
