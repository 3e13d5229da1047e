#!/bin/sh
# Runs every fuzz target of a sanitizer build for a fixed time each, from the seed corpus of
# fuzz/corpus/<target>/ (left unchanged: new inputs go to a scratch folder). A crash or a broken
# property fails the run; the input that caused it is saved as <build>/fuzz/<target>-crash-*.
#   fuzz/run.sh [BUILD_DIR] [SECONDS]
set -u
build="${1:-build-asan}"
seconds="${2:-25}"
root="$(cd "$(dirname "$0")/.." && pwd)"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
status=0
found=0
for target in "$build"/fuzz/*_fuzz; do
    [ -x "$target" ] || continue
    found=1
    name="$(basename "$target")"
    scratch="$(mktemp -d)"
    # The target's own files (a store, a level file) go here too, and go with it.
    files="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
    log="$build/fuzz/$name.log"
    echo "== $name for $seconds s"
    if OFFROAD_FUZZ_SCRATCH="$files" "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/fuzz/$name-" "$scratch" "$root/fuzz/corpus/$name" >"$log" 2>&1; then
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$log" || true
    else
        tail -n 60 "$log"
        echo "== $name FAILED (input saved beside $log)"
        status=1
    fi
    rm -rf "$scratch" "$files"
done
if [ "$found" -eq 0 ]; then
    echo "no fuzz targets under $build/fuzz (configure with CC=clang CXX=clang++ -DOFFROAD_FUZZ=ON)"
    exit 1
fi
exit $status
