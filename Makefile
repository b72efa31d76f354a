# Meravox front door. `make run` and `make test` work on a fresh Debian 12 machine.
BUILD_DIR ?= build
ASAN_DIR  ?= build-asan
FUZZ_DIR  ?= build-fuzz
# Seconds each fuzz target runs in `make fuzz` (CI runs them briefly: FUZZ_SECONDS=10).
FUZZ_SECONDS ?= 60
JOBS      ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build run test test-asan fuzz bench format format-check lint clean deb

all: build

deps:
	@scripts/install-deps

# Configures once, and again whenever CMAKE_ARGS is given (so new cache values take effect).
configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ] || [ -n "$(CMAKE_ARGS)" ]; then \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS); fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Installs the launcher entry and icons into ~/.local first, so meravox:// sign-in links find the program.
run: build
	cmake --install $(BUILD_DIR) --component desktop --prefix $(HOME)/.local >/dev/null
	-@update-desktop-database -q $(HOME)/.local/share/applications 2>/dev/null
	$(BUILD_DIR)/bin/meravox

# build/meravox_<version>_<arch>.deb
deb: build
	cmake --build $(BUILD_DIR) --target deb

# No retries: a test that fails once has found a fault, in the product or in the test's timing.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The clang builds leave precompiled headers out: the shared headers are checked with GCC only, and
# these builds are made once per CI run anyway.
# -O1 keeps the sanitized tests within the CI budget; -O0 runs them several times slower. clang
# builds it in two thirds of GCC's time, and GCC's -Wmaybe-uninitialized misfires under ASan.
$(ASAN_DIR)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
		"-DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -O1" \
		-DMERAVOX_SANITIZE=ON -DMERAVOX_BUILD_BENCH=OFF -DMERAVOX_PCH=OFF $(CMAKE_ARGS)

# ASan + UBSan over the unit and integration tests, and the Wayland end-to-end tests. The X11
# dictation and file transcription end-to-end tests (label slow-e2e, 11 tests) are left to the
# normal run: under the sanitizers they alone would take most of the CI budget.
# Leak checks run in the fuzzers, not here: Debian's Qt keeps no frame pointers, so memory Qt
# allocates carries no stack to tell a leak from a coroutine still waiting on a timer when its test
# ends, and the exit-time check deadlocks with a worker thread that is still loading a model.
test-asan: deps $(ASAN_DIR)/build.ninja
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 1200 -LE slow-e2e

# libFuzzer needs clang: a small build of its own holding only the kit and the fuzz targets.
$(FUZZ_DIR)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" \
		-DMERAVOX_SANITIZE=ON -DMERAVOX_FUZZ=ON -DMERAVOX_BUILD_TESTS=OFF -DMERAVOX_BUILD_BENCH=OFF -DMERAVOX_PCH=OFF $(CMAKE_ARGS)

fuzz: deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp scripts/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS)

bench: build
	@set -e; for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; $$b; done

format:
	@git ls-files '*.h' '*.cpp' | xargs -r clang-format -i

# Fails on any file `make format` would change, and shows what it would change.
format-check: deps
	@git ls-files '*.h' '*.cpp' | xargs -r clang-format --dry-run --Werror

# clang-tidy with .clang-tidy over every compiled source, or over the files changed since
# LINT_BASE (e.g. `make lint LINT_BASE=origin/main`). Warnings are errors.
lint: configure
	@BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) LINT_BASE=$(LINT_BASE) scripts/lint

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)
