# Thin wrapper over the CMake presets. Each target installs what is missing first.
.PHONY: setup build run test bench clean

setup:
	@scripts/setup

build: setup
	cmake --preset release >/dev/null
	cmake --build --preset release

run: build
	./build/release/tools/kestrel-example $(ARGS)

test: setup
	cmake --preset test >/dev/null
	cmake --build --preset test
	ctest --preset test

bench: build
	scripts/bench

clean:
	rm -rf build
