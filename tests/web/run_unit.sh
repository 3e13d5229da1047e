#!/bin/sh
# Runs the unit tests of the web build (offroad_unit_tests, built by `make web-unit`) under Node,
# in SHARDS processes at once, from the build folder (whose content folder the tests read),
# leaving out the tests unit_skips.txt names. Fails when any shard fails.
# Usage: run_unit.sh BUILD_DIR [SHARDS]
set -eu
build=$(realpath "$1")
shards="${2:-2}"
here=$(dirname "$(realpath "$0")")
filter=$(grep -E '^[^# ]' "$here/unit_skips.txt" | awk '{print $1}' | paste -sd: -)
cd "$build"
pids=""
i=0
while [ "$i" -lt "$shards" ]; do
    # Node 20's fetch cannot read a file path, which is how the module loads its wasm.
    GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$i" node --no-experimental-fetch \
        tests/web/offroad_unit_tests.js --gtest_filter="-$filter" --gtest_brief=1 >"unit-shard-$i.log" 2>&1 &
    pids="$pids $!"
    i=$((i + 1))
done
status=0
i=0
for pid in $pids; do
    if ! wait "$pid"; then
        status=1
        echo "== shard $i failed:"
        cat "unit-shard-$i.log"
    else
        tail -n 2 "unit-shard-$i.log"
    fi
    i=$((i + 1))
done
exit $status
