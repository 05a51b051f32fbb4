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

# Every libFuzzer target for FUZZ_SECONDS each, from its seed inputs under fuzz/corpus/<target>/
# (the inputs it finds go under build/fuzz/corpus/, the seeds stay as committed).
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/install-deps fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build build/fuzz -j $(JOBS)
	@for src in fuzz/*.cpp; do \
		name=$$(basename $$src .cpp); mkdir -p build/fuzz/corpus/$$name; \
		seeds=; [ -d fuzz/corpus/$$name ] && seeds=fuzz/corpus/$$name; \
		echo "fuzz-$$name: $(FUZZ_SECONDS) s"; \
		./build/fuzz/fuzz-$$name -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			build/fuzz/corpus/$$name $$seeds 2>build/fuzz/fuzz-$$name.log || { tail -40 build/fuzz/fuzz-$$name.log; exit 1; }; \
	done

clean:
	@rm -rf build

check:
	@bash scripts/check

# The class index: run after adding or changing a registered component class.
classes: build
	@./$(BUILD_DIR)/src/app/grell classes --write docs/classes.md
