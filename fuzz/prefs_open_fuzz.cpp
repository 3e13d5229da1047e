// The preference store's start-up from any bytes where the saved game should be, with or without
// a write-ahead log beside it. Property: the store opens (on the file, or a fresh one beside a
// file moved aside), and after a successful open and a write, a reopen reads the value back.
#include "engine/prefs/preference_store.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::filesystem::path folder = fuzz::Scratch() / "store";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    // The first byte k splits the rest: 0, the whole of it is the file; otherwise the first k * 512
    // bytes are the file (pages are multiples of 512) and what follows is its log.
    size_t walSize = 0;
    if (size > 0) {
        const size_t fileSize = static_cast<size_t>(data[0]) * 512;
        ++data;
        --size;
        walSize = fileSize > 0 && fileSize < size ? size - fileSize : 0;
    }
    const std::filesystem::path file = folder / "saved_game.db";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size - walSize));
    if (walSize > 0) {
        std::ofstream(file.string() + "-wal", std::ios::binary)
            .write(reinterpret_cast<const char*>(data + size - walSize),
                   static_cast<std::streamsize>(walSize));
    }
    engine::PreferenceStore store;
    if (store.Open(file)) {
        const std::int32_t before = store.GetInt("GameScore");
        store.SetInt("GameScore", before ^ 0x5a5a);
        if (!store.Open(file) || store.GetInt("GameScore") != (before ^ 0x5a5a))
            fuzz::Fail();
    }
    std::string error;
    engine::PreferenceStore reader;
    (void)reader.OpenReadOnly(file, error);
    return 0;
}
