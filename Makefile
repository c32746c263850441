# Two commands set up and use a fresh machine (each first installs what it lacks, tools/install-deps):
#   make run    build the game and write the sample disc, then play the sample lot for FRAMES frames (INPUT, ARGS)
#   make test   build the normal tree (g++) and run its tests, then the same with the sanitizer tree (clang)
# and two more measure the engine's hot paths and look for faults in the readers of stored bytes:
#   make bench  build a release tree and run the benchmark program (needs libbenchmark-dev and zlib1g-dev)
#   make fuzz   build the fuzz targets in the sanitizer tree and run each for FUZZ_SECONDS, JOBS at a time
# Two trees serve tests and fuzzing: the normal tree (g++, optimised, the one make run uses) and the sanitizer
# tree (clang with ASan, UBSan and libFuzzer's coverage), which holds the sanitizer tests and the fuzz targets,
# so that every source is compiled twice and the two compilers each see all of it.
BUILD        ?= build
ASAN_BUILD   ?= build-asan
BENCH_BUILD  ?= build-release
FUZZ_BUILD   ?= $(ASAN_BUILD)
# Median of 15 repetitions, interleaved so that a disturbance of the machine spreads over every benchmark.
BENCH_ARGS   ?= --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true \
                --benchmark_report_aggregates_only=true --benchmark_min_time=0.1
JOBS         ?= $(shell nproc)
# The recorded game day (INPUT=game_day) needs its whole recording: a game day at fast time, the save, the
# quit, the load and a minute more. The others take the road onto the lot (live play from frame 527), its
# arrival shot (451 frames) and the fridge's snack chosen after it: 1171 frames.
FRAMES       ?= $(if $(filter game_day,$(INPUT)),13801,1171)
FUZZ_SECONDS ?= 60
# The trees below (CI's) turn every compiler warning into an error; WERROR=OFF keeps them warnings.
WERROR       ?= ON
# The trees' debug information: "lines" (file and line of every frame, for sanitizer reports and backtraces)
# or "full" (everything a debugger shows, at several times the compile and link time).
DEBUG_INFO   ?= lines
# Unity builds (a batch of sources a translation unit): UNITY=OFF compiles every source on its own.
UNITY        ?= ON
TREE_OPTIONS := -DENGINE_WERROR=$(WERROR) -DENGINE_DEBUG_INFO=$(DEBUG_INFO) -DENGINE_UNITY=$(UNITY)

.PHONY: all run test test-normal test-asan bench build build-asan build-fuzz fuzz clean configure configure-asan \
        deps-run deps-test deps-bench deps-fuzz pictures

all: build

# Each use installs what it lacks first; the script does nothing when everything is there.
deps-run deps-test deps-bench deps-fuzz: deps-%:
	tools/install-deps $*

# Configuring is cheap and picks up what was installed since the tree was first configured (GoogleTest
# after a `make run` on a fresh machine), so the trees are configured on every use.
configure: deps-run
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(TREE_OPTIONS)

# The sanitizer tree is clang's: its libraries are optimised a little (-O1, as the sanitizers advise) and keep
# their asserts; the test programs' own sources are not optimised, in either tree. Its tests run each program
# whole (every case once, in one process) and a process a case only for the cases a whole run leaves out.
configure-asan: deps-test deps-fuzz
	CC=clang CXX=clang++ cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DENGINE_FUZZ=ON -DENGINE_TEST_EACH_CASE=OFF $(TREE_OPTIONS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Everything but the fuzz targets, which make fuzz builds.
build-asan: configure-asan
	cmake --build $(ASAN_BUILD) -j $(JOBS)

build-fuzz: configure-asan
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

fuzz: build-fuzz
	FUZZ_JOBS=$(JOBS) fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The game and its sample disc alone: no test program is built for a run. The run skips the start-up movies and
# replays the project's recorded input (tools/sample_disc/run_input.txt, the pad log the sample disc's generator
# writes of it, $(BUILD)/input/run.padlog) on the virtual clock, so that its frames meet the same moments of the
# run everywhere: START on the start screen, then in the main menu, whose development menu the debug option
# enable_development_menu offers, "DEFAULT.NGH" and lot 1, into live play. It draws with the rasteriser; the
# frames shown go to $(BUILD)/frames and the last one is kept as $(BUILD)/lot.png (.ppm when built without
# libpng), and the sound it played as $(BUILD)/run.wav. ARGS adds arguments: a word that starts with "--" is
# the host program's (--window), the others the console's (-ngh FILE).
# INPUT=NAME replays the recorded input tools/sample_disc/NAME_input.txt instead (its rows take the same road
# through the menu first).
ARGS         ?=
INPUT        ?=
RUN_OPTIONS  := --debug-option skip_startup_movies=1 --debug-option enable_development_menu=1 \
                --replay-input $(BUILD)/input/$(or $(INPUT),run).padlog --virtual-clock
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target game sample_disc
	@test -f "$(BUILD)/input/$(or $(INPUT),run).padlog" || \
	  { echo "make run: there is no recorded input tools/sample_disc/$(or $(INPUT),run)_input.txt"; exit 1; }
	rm -rf $(BUILD)/frames
	$(BUILD)/src/gamehost/game --frames $(FRAMES) --raster --dump-frames $(BUILD)/frames --disc $(BUILD)/disc \
	  --wav $(BUILD)/run.wav $(RUN_OPTIONS) $(filter --%,$(ARGS)) -- $(filter-out --%,$(ARGS))
	@last=$$(ls $(BUILD)/frames | tail -n 1); test -n "$$last" || { echo "make run: no frame was shown"; exit 1; }; \
	  cp $(BUILD)/frames/$$last $(BUILD)/lot.$${last##*.}; echo "make run: the last frame shown is $(BUILD)/lot.$${last##*.}"

# --no-tests=error: a tree configured without GoogleTest must not pass as a run of no tests. The normal tree is
# tested before the sanitizer tree is built; TRIM=1 (CI) removes each tree once its tests have passed, so that
# the two trees never take the disk at the same time (the sanitizer tree's fuzz runs, kept in fuzz-runs, stay).
TRIM         ?=
test: deps-test
	$(MAKE) build
	$(MAKE) test-normal
	$(MAKE) build-asan
	$(MAKE) test-asan

test-normal:
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)
	$(if $(filter 1,$(TRIM)),rm -rf $(BUILD))

test-asan:
	cd $(ASAN_BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)
	$(if $(filter 1,$(TRIM)),find $(ASAN_BUILD) -mindepth 1 -maxdepth 1 ! -name fuzz-runs -exec rm -rf {} +)

bench: deps-bench
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DENGINE_UNITY=$(UNITY)
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target engine_bench \
	  || { echo "make bench needs libbenchmark-dev and zlib1g-dev"; exit 1; }
	$(BENCH_BUILD)/bench/engine_bench $(BENCH_ARGS)

# The picture tests' reference pictures (checked in), drawn from the scenes' shapes by the generator.
pictures:
	python3 tools/make_reference_pictures.py tests/data/pictures

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
