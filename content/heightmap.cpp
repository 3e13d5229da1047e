/*
 * Converts between 16-bit greyscale PNG data and heightmaps in memory. Loading reads the file up
 * to a size limit and hands its bytes to the decoder, which checks them step by step before it
 * accepts the samples. Failures on the way in come back as an empty result or false, with a
 * message that names the heightmap or whatever else was being read.
 */
#include "content/heightmap.h"

#include "engine/data/file_bytes.h"

#include <fstream>
#include <system_error>

#include "engine/graphics/png.h"

namespace content {

// The checks run from cheap to costly: signature, header, format and size are settled before the
// pixels are decoded, so an unsuitable picture is refused early and with a precise reason.
std::optional<Heightmap> DecodeHeightmap(std::span<const std::uint8_t> bytes, const std::string& fileName,
                                         std::string& error) {
    const std::string where = "heightmap '" + fileName + "': ";
    try {
        if (!engine::Png::HasSignature(bytes)) {
            error = where + "is not a PNG picture";
            return std::nullopt;
        }
        std::string reason;
        const std::optional<engine::PngHeader> header = engine::Png::ReadHeader(bytes, reason);
        if (!header) {
            error = where + "cannot be decoded (" + reason + ")";
            return std::nullopt;
        }
        if (!header->IsGrey16()) {
            // An 8-bit RGB picture, for example, ends the message with "(it has bit depth 8,
            // colour)".
            error = where + "must be a 16-bit greyscale picture (it has bit depth " +
                    std::to_string(header->bitDepth) +
                    (header->colour || header->alpha ? ", colour)" : ", greyscale)");
            return std::nullopt;
        }
        // Each side is checked on its own, so the picture need not be square.
        if (!Heightmap::SideAllowed(header->width) || !Heightmap::SideAllowed(header->height)) {
            error = where + "has " + std::to_string(header->width) + "x" + std::to_string(header->height) +
                    " samples; each side must be 2^n + 1 samples, " + std::to_string(Heightmap::kMinSide) +
                    " to " + std::to_string(Heightmap::kMaxSide);
            return std::nullopt;
        }
        std::optional<engine::Grey16Picture> picture =
            engine::Png::DecodeGrey16(bytes, reason, Heightmap::kMaxSide);
        if (!picture) {
            error = where + "cannot be decoded (" + reason + ")";
            return std::nullopt;
        }
        Heightmap map;
        map.width = picture->width;
        // Picture rows become steps along the map's depth.
        map.depth = picture->height;
        map.samples = std::move(picture->samples);
        // Removes text left from an earlier attempt that used the same string.
        error.clear();
        return map;
    } catch (const std::exception& failure) {
        // Exceptions, such as running out of memory, become an ordinary error, so callers have one
        // kind of failure to handle.
        error = where + "cannot be decoded (" + failure.what() + ")";
    } catch (...) {
        error = where + "cannot be decoded";
    }
    return std::nullopt;
}

bool ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes, const std::string& what,
                   std::string& bytes, std::string& error) {
    std::string why;
    if (engine::ReadRegularFile(file, maxBytes, bytes, why)) {
        return true;
    }
    // The size case is recognised by the wording of the reader's reason. If that wording changes,
    // the message falls to the branch below, which passes the reason on and adds the path.
    if (why.starts_with("is ") && why.find("bytes, more than") != std::string::npos) {
        error = what + ": is larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        // A folder is one of the things that are not a regular file.
        error = what + ": " +
                (why == "is a folder, not a file" ? std::string("is not a regular file") : why) + " (" +
                file.string() + ")";
    }
    return false;
}

std::optional<Heightmap> LoadHeightmap(const std::filesystem::path& file, std::string& error) {
    const std::string fileName = file.filename().string();
    std::string bytes;
    if (!ReadWholeFile(file, kMaxHeightmapFileBytes, "heightmap '" + fileName + "'", bytes, error)) {
        return std::nullopt;
    }
    // The span only views `bytes`, which lives until this call has returned; the map owns its
    // samples.
    return DecodeHeightmap(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        fileName, error);
}

std::vector<std::uint8_t> EncodeHeightmap(const Heightmap& heightmap) {
    // Sizes below 1 are ruled out first, so the cast cannot turn a negative width into a huge one,
    // and multiplying as size_t avoids int overflow. An empty result means the map was refused.
    // The 2^n + 1 rule is not checked here.
    if (heightmap.width < 1 || heightmap.depth < 1 ||
        heightmap.samples.size() != static_cast<size_t>(heightmap.width) * heightmap.depth) {
        return {};
    }
    return engine::Png::EncodeGrey16(heightmap.width, heightmap.depth, heightmap.samples);
}

}  // namespace content
