PRESET ?= dev
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: deps configure build test run bench clean fuzz check classes

deps:
	@bash scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# A short headless deathmatch with bots, on the optimised build.
run: deps
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS) --target grell
	@./build/release/src/app/grell play --map Subway --mode dm --enemies 6 --seconds 90

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS) --target grell-bench
	@./build/release/bench/grell-bench

clean:
	@rm -rf build

check:
	@bash scripts/check

# The class index: run after adding or changing a registered component class.
classes: build
	@./$(BUILD_DIR)/src/app/grell classes --write docs/classes.md
