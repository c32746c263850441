# Two commands set up and use a fresh machine:
#   make run    build, then run the engine's start-up program on the bundled disc folder for a few frames
#   make test   build the normal and the sanitizer trees and run every test in both
# and one more looks for faults in the readers of stored bytes:
#   make fuzz   build the fuzz targets (clang, libFuzzer) and run each for FUZZ_SECONDS
BUILD        ?= build
ASAN_BUILD   ?= build-asan
FUZZ_BUILD   ?= build-fuzz
JOBS         ?= $(shell nproc)
FRAMES       ?= 120
FUZZ_SECONDS ?= 60

.PHONY: all run test build build-asan build-fuzz fuzz clean

all: build

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_FUZZ=ON

build-fuzz: $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: build-fuzz
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

run: build
	$(BUILD)/src/common/engine/smoke/engine_smoke --frames $(FRAMES) --disc disc

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
