/* Forced into SQLite's wasm32 build (build_libs.sh). SQLite maps its WAL index in regions of
   32 KiB, as many to one mapping as fill a system page, and unmaps them region by region. The
   wasm32 libc's page is 64 KiB, and its munmap refuses a partial unmap and returns still holding
   the lock of its mapping list: the next mmap of the module, the next store opened, waits
   forever. With a page of one region every unmap is whole. */
#include <unistd.h>

static inline long OffroadSqliteSysconf(int name) {
    return name == _SC_PAGESIZE ? 32768 : sysconf(name);
}
static inline int OffroadSqlitePageSize(void) {
    return 32768;
}
#define sysconf OffroadSqliteSysconf
#define getpagesize OffroadSqlitePageSize
