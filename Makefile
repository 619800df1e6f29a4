# Tavolin: `make run` installs what is missing, builds and starts the program;
# `make check` installs, builds and runs every test (GUI tests under Xvfb).
BUILD ?= build
BUILD_ASAN ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run check check-asan bench captures clean

all: build

deps:
	sh scripts/installe-dependances.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/tavolin

# The sanitizer run comes first, so that the full suite's summary closes the output.
check: build check-asan
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j $(JOBS)

# Every test again (the thread tests above all), with AddressSanitizer and
# UndefinedBehaviorSanitizer.
check-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DTAVOLIN_SANITIZE=ON
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j $(JOBS)

# Speed and memory on real photographs (Debian's mate-backgrounds and two large
# photos made from them), against the installed ImageMagick 6 convert; repetitions
# for one photo, and for the large photos and whole runs.
BENCH_REPETITIONS ?= 7
BENCH_REPETITIONS_GRANDES ?= 3
bench: build
	sh bench/bench.sh $(BUILD) $(BENCH_REPETITIONS) $(BENCH_REPETITIONS_GRANDES)

captures: build
	sh scripts/captures.sh $(BUILD) docs/captures

clean:
	rm -rf $(BUILD) $(BUILD_ASAN)
