// PNG decoding: textures and heightmaps come from files.
#include <span>

#include "engine/graphics/png.h"
#include "engine/graphics/texture2d.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    fuzz::Scratch();
    std::shared_ptr<engine::Texture2D> image = engine::Png::Decode(std::span<const std::uint8_t>(data, size));
    if (image) {
        // A decoded image is whole: every pixel can be read, and it encodes again.
        if (image->Pixels().size() !=
            static_cast<size_t>(image->Width()) * static_cast<size_t>(image->Height()))
            fuzz::Fail();
        if (engine::Png::Encode(*image).empty())
            fuzz::Fail();
    }
    return 0;
}
