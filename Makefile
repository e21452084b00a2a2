# Thin wrapper around CMake + Ninja. `make test` is what CI runs.
JOBS ?= $(shell nproc)
TEST_DIR := build/test
RELEASE_DIR := build/release
BENCH_DIR := build/bench

.PHONY: deps deps-build deps-run test run install bench clean fuzz fuzz-build fuzz-smoke

# Every package the tests, benchmarks and fuzzing need; `run` and `install` ask only for what
# building and running need (see scripts/install-deps).
deps:
	@bash scripts/install-deps

deps-build:
	@bash scripts/install-deps --build

deps-run:
	@bash scripts/install-deps --run

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	  -DMOSARO_SANITIZE=ON -DMOSARO_WERROR=ON -DMOSARO_BUILD_TESTS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz-smoke

run: deps-run
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOSARO_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	@bash scripts/run-main

# Installs for this user: programs in ~/.local/bin, the desktop entry that handles mosaro://
# URLs (made the scheme's default handler) and the icon.
PREFIX ?= $(HOME)/.local
install: deps-build
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOSARO_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	cmake --install $(RELEASE_DIR)
	@if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database $(PREFIX)/share/applications; fi
	xdg-mime default mosaro.desktop x-scheme-handler/mosaro

bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOSARO_BUILD_TESTS=OFF -DMOSARO_BUILD_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@if [ -x $(BENCH_DIR)/mosaro_bench ]; then $(BENCH_DIR)/mosaro_bench $(BENCH_ARGS); else echo "no benchmarks built"; fi

clean:
	rm -rf build

# Fuzzing (clang 16, libFuzzer with ASan+UBSan) in its own build tree. `make test` runs each
# target for FUZZ_SMOKE_SECONDS on its seed corpus; `make fuzz` runs each for FUZZ_SECONDS.
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 180
FUZZ_SMOKE_SECONDS ?= 10
FUZZ_JOBS ?= 3

fuzz-build: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	  -DCMAKE_CXX_COMPILER=clang++-16 -DMOSARO_FUZZ=ON -DMOSARO_BUILD_TESTS=OFF \
	  -DMOSARO_FUZZ_SMOKE_SECONDS=$(FUZZ_SMOKE_SECONDS)
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz-smoke: fuzz-build
	cd $(FUZZ_DIR) && ctest --output-on-failure --no-tests=error -j $(FUZZ_JOBS)

fuzz: fuzz-build
	@bash scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS)
