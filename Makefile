# The two set-up commands of the README: `make play` and `make test`. Each configuration is a preset
# of CMakePresets.json (`cmake --preset NAME` works without this file too).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: play test deps build debug asan fuzz tsan bench arm64 package format web serve web-unit web-test bench-web

deps:
	@./tools/install_deps.sh

$(BUILD)/CMakeCache.txt:
	cmake --preset release -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/offroad $(PLAY_ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# Unoptimised build and tests.
debug: deps
	cmake --preset debug
	cmake --build build-debug -j $(JOBS)
	cd build-debug && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# Tests that make a GL context in their own process. Mesa's driver threads allocate memory the driver
# still holds when it is unloaded at exit, which the leak checker reports without a stack it could be
# told to ignore; these tests run with address checks but without the leak check.
GL_CONTEXT_TESTS = ^(SdlWindow|SceneRendererTest|SoftGroundDrawingTest|GroundLookDrawingTest|UiDrawing|FrontEnd)\.

# Address and undefined-behaviour sanitizer build of the tests, with clang, which also builds the
# fuzz targets (fuzz/) in the same folder. Optimised at -O1, as the address checker advises: the
# checks are the same and the tests (long autopilot races) run about five times faster than at -O0.
# Tests the address step leaves out, for the two-core CI budget; the plain build runs them whole:
# - the kill at every commit boundary: one scripted run repeated and killed at each commit; the
#   scripted runs and the store's own tests drive the same code once under the checks;
# - the windowed quality levels 2 to 5: levels 1 and 6 stay (6 with multisampling); the levels
#   differ in what the GL driver is asked to draw, not in the game's memory paths.
ASAN_EXCLUDE = ^(Shards/CommitBoundaryKill\.|EveryLevel/WindowedQuality\..*/[2-5]$$)

asan: deps
	cmake --preset asan
	cmake --build build-asan -j $(JOBS)
	cd build-asan && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS) \
	    -E '($(GL_CONTEXT_TESTS))|($(ASAN_EXCLUDE))'
	cd build-asan && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=0 \
	    ctest --output-on-failure -j $(JOBS) -R '$(GL_CONTEXT_TESTS)' -E '$(ASAN_EXCLUDE)'

# Every fuzz target of the sanitizer build for FUZZ_SECONDS each (run `make asan` first).
FUZZ_SECONDS ?= 25
fuzz:
	./fuzz/run.sh build-asan $(FUZZ_SECONDS)

# Tests the thread sanitizer leaves out, for their time under the checker (the step must fit a
# two-core CI run), each with the same threads still checked elsewhere in the step:
# - the race table, every vehicle on every scene: the levels' threads run in the autopilot and
#   windowed runs; the address-sanitizer step drives the table's subset;
# - the hundred-level run: the plain build's (the sanitizer builds skip it anyway);
# - the kill at every commit boundary: one scripted run repeated for each commit, killed inside it;
#   the scripted runs and the store's writer tests check that run's threads once;
# - the windowed quality levels 2 to 5: the threads are those of levels 1 and 6, which stay; the
#   levels differ only in what the GL driver is asked to draw.
TSAN_EXCLUDE = ^(Races/EveryVehicleEveryScene\.|OffroadBinary\.AllHundredLevels|Shards/CommitBoundaryKill\.|EveryLevel/WindowedQuality\..*/[2-5]$$)

# Thread-sanitizer build of the tests: every level, the deformation worker, the row pool, the store's
# writer thread and the sound, in the tests' own processes and in the game binary they start. The
# suppressions name only system libraries built without the checker (tests/tsan.supp). Optimised at
# -O1, as the address build is and as the checker's authors advise for speed; line tables only
# (-g1), which the reports' file and line need, for a shorter build.
tsan: deps
	cmake --preset tsan
	cmake --build build-tsan -j $(JOBS) --target offroad_tests
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1:suppressions=$(CURDIR)/tests/tsan.supp" \
	    ctest --output-on-failure -j $(JOBS) -E '$(TSAN_EXCLUDE)'

# Every benchmark, then every goal line they printed ("met" or "NOT met" beside the measured ratio).
bench: deps
	cmake --preset bench
	cmake --build build-bench -j $(JOBS)
	@: >build-bench/bench.log; for b in build-bench/bench/*_bench; do echo "== $$b" | tee -a build-bench/bench.log; \
	    $$b 2>&1 | tee -a build-bench/bench.log; done
	@echo; echo "== Goals of every benchmark"; grep -E "^== |met$$" build-bench/bench.log | grep -B1 -E "met$$" | grep -v -- "^--$$"

format:
	find engine platform game content app tests bench tools fuzz -name '*.h' -o -name '*.cpp' | xargs clang-format -i

# 64-bit ARM cross build against arm64 libraries unpacked into build-arm64/sysroot; ctest runs the
# tests (and the game binary they start) under qemu's user-mode emulator. The default build is made
# first: a test plays a level on both and compares the races.
arm64: build
	@./tools/install_deps.sh arm64
	./tools/arm64_sysroot.sh "$(CURDIR)/build-arm64/sysroot"
	cmake --preset arm64 $(CMAKE_FLAGS)
	cmake --build build-arm64 -j $(JOBS)
	cd build-arm64 && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# The Debian packages of the default build and of the arm64 build (`make arm64` first).
package: build
	cd $(BUILD) && cpack
	@if [ -f build-arm64/CPackConfig.cmake ]; then cd build-arm64 && cpack; fi
	@ls -l $(BUILD)/*.deb build-arm64/*.deb 2>/dev/null || true

# The web build: the libraries for wasm32 from their Debian sources (once), the game's module and
# the site in $(WEB_BUILD)/site. `make serve` serves it on 127.0.0.1 with the isolation headers.
WEB_BUILD ?= build-web
WEB_PORT ?= 8080
web:
	@./tools/install_deps.sh web
	./tools/web/build.sh $(WEB_BUILD) $(JOBS)

serve:
	node tools/web/serve.mjs $(WEB_BUILD)/site $(WEB_PORT)

# The unit tests built for WebAssembly and run under Node, two processes at once; the tests left out
# there are named with their reasons in tests/web/unit_skips.txt. Builds the libraries of `make web`
# first where they are not built yet.
web-unit:
	@./tools/install_deps.sh web
	./tools/web/build.sh $(WEB_BUILD) $(JOBS) offroad_unit_tests
	./tests/web/run_unit.sh $(WEB_BUILD) 2

# The browser tests: Debian's chromium as a phone, driven by playwright-core (run `make web` first),
# one browser at a time.
web-test:
	@./tools/install_deps.sh web
	cd tests/web && npm ci --no-audit --no-fund
	cd tests/web && OFFROAD_SITE=$(abspath $(WEB_BUILD))/site node --test --test-concurrency=1 \
	    phone.test.mjs storage.test.mjs tilt.test.mjs

# The web build's figures beside their goals (not a CI step): the game's own work in a race frame of
# levels 1 and 91 in the browser beside the same races natively, page start to the menu, the site's
# size gzipped and the page's memory in a level. Builds the native and the wasm race timers first.
BENCH_RACES ?= 3
bench-web: web
	cmake --preset bench
	cmake --build build-bench -j $(JOBS) --target offroad_race_frames
	./tools/web/build.sh $(WEB_BUILD) $(JOBS) offroad_race_frames
	cd tests/web && npm ci --no-audit --no-fund
	node bench/web/bench_web.mjs build-bench/bench/offroad_race_frames $(WEB_BUILD) $(BENCH_RACES)
