# Thin wrapper over the CMake presets. Each target installs what is missing first.
.PHONY: setup build run run-road test test-shuffled test-tsan bench fuzz fuzz-run clean

# WERROR=ON makes every compiler warning an error, as .ci/run does; by default warnings only show.
WERROR ?= OFF
# DEBUG_INFO=lines builds with only the debugging information that stack traces need (faster; .ci/run);
# the default, full, is what a debugger wants.
DEBUG_INFO ?= full
# UNITY=ON compiles each target's files in batches of eight (a clean build in about a third less time;
# .ci/run); the default, OFF, compiles file by file, so that an edit rebuilds only its file.
UNITY ?= OFF
CMAKE_OPTIONS = -DKESTREL_WERROR=$(WERROR) -DKESTREL_DEBUG_INFO=$(DEBUG_INFO) -DKESTREL_UNITY_BUILD=$(UNITY)
# TEST_JOBS=N runs N tests at once instead of the test preset's 4 (.ci/run gives every core).
TEST_JOBS ?=
CTEST_JOBS = $(if $(TEST_JOBS),-j $(TEST_JOBS))

setup:
	@scripts/setup

build: setup
	cmake --preset release $(CMAKE_OPTIONS) >/dev/null
	cmake --build --preset release

# The application, headless, until interrupted (Ctrl-C) or told to quit: ARGS="--run-for 5", or type
# events such as "background" and "terminate" on standard input. ARGS="--help" lists the options.
run: build
	./build/release/kestrel-app $(ARGS)

# The main road driven by App/Scripts/main-road.script against the stand-in server, the screens written as PNG
# files into ROAD (default ./main-road).
ROAD ?= main-road
run-road: setup
	scripts/run-main-road $(ROAD)

test: setup
	scripts/check-includes
	cmake --preset test $(CMAKE_OPTIONS) >/dev/null
	cmake --build --preset test
	ctest --preset test $(CTEST_JOBS)

# Each test executable whole, once, with its tests in a shuffled order, so that a test that passes only
# after (or before) another fails here. The seed is random and printed; SEED=N repeats that order.
SEED ?=
test-shuffled: setup
	cmake --preset test $(CMAKE_OPTIONS) >/dev/null
	cmake --build --preset test
	@seed=$(SEED); seed=$${seed:-$$(shuf -i 1-99999 -n 1)}; \
	echo "test-shuffled: seed $$seed (make test-shuffled SEED=$$seed repeats this order)"; \
	GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$$seed ctest --preset test-whole $(CTEST_JOBS) || \
	{ echo "test-shuffled: failed with seed $$seed"; exit 1; }

# The tests under ThreadSanitizer (clang, build/tsan): a data race in our code fails its test; the races
# reported inside libraries that are not instrumented are listed in tests/support/tsan.supp.
test-tsan: setup
	cmake --preset tsan $(CMAKE_OPTIONS) >/dev/null
	cmake --build --preset tsan
	ctest --preset tsan $(CTEST_JOBS)

bench: build
	scripts/bench

# The libFuzzer harnesses (fuzz/), built with clang under ASan and UBSan in build/fuzz. fuzz-run runs
# each for FUZZ_SECONDS (default 60), FUZZ_JOBS at once (default 4).
fuzz: setup
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz

fuzz-run: fuzz
	scripts/fuzz

clean:
	rm -rf build
