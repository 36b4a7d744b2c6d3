# Thin wrapper over the CMake presets. Each target installs what is missing first.
.PHONY: setup build run run-road test bench fuzz fuzz-run clean

setup:
	@scripts/setup

build: setup
	cmake --preset release >/dev/null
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
	cmake --preset test >/dev/null
	cmake --build --preset test
	ctest --preset test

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
