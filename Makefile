# Meravox front door. `make run` and `make test` work on a fresh Debian 12 machine.
BUILD_DIR ?= build
ASAN_DIR  ?= build-asan
JOBS      ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build run test test-asan bench format format-check lint clean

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

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600 --repeat until-pass:2

$(ASAN_DIR)/build.ninja:
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMERAVOX_SANITIZE=ON -DMERAVOX_BUILD_BENCH=OFF $(CMAKE_ARGS)

test-asan: deps $(ASAN_DIR)/build.ninja
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 1200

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
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
