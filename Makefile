# Thin wrapper over the CMake presets. Each target installs what is missing first.
.PHONY: setup build run run-road test test-tsan bench fuzz fuzz-run clean

# WERROR=ON makes every compiler warning an error, as .ci/run does; by default warnings only show.
WERROR ?= OFF
# TEST_JOBS=N runs N tests at once instead of the test preset's 4 (.ci/run gives every core).
TEST_JOBS ?=
CTEST_JOBS = $(if $(TEST_JOBS),-j $(TEST_JOBS))

setup:
	@scripts/setup

build: setup
	cmake --preset release -DKESTREL_WERROR=$(WERROR) >/dev/null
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
	cmake --preset test -DKESTREL_WERROR=$(WERROR) >/dev/null
	cmake --build --preset test
	ctest --preset test $(CTEST_JOBS)

# The tests under ThreadSanitizer (clang, build/tsan): a data race in our code fails its test; the races
# reported inside libraries that are not instrumented are listed in tests/support/tsan.supp.
test-tsan: setup
	cmake --preset tsan -DKESTREL_WERROR=$(WERROR) >/dev/null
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
