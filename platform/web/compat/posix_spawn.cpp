// The packaged libc for wasm32 declares posix_spawnp but leaves it out: a page or a module under
// Node starts no programs. The engine's desktop link opener calls it; here the call fails the way
// a system without the facility answers, and the engine logs that the opener could not start.
#include <spawn.h>

#include <cerrno>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}
