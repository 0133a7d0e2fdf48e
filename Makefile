# Wraps CMake. `make demo` and `make test` are the two commands of the Quick start.
BUILD_DIR ?= build
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc)

.PHONY: all setup configure build test demo fuzz bench package clean

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_GUI=ON >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@bash scripts/run-tests.sh $(BUILD_DIR)

demo: build
	@bash scripts/demo.sh $(BUILD_DIR)

fuzz: setup
	@bash scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

bench: build
	@bash scripts/bench.sh $(BUILD_DIR)

package: build
	@cmake --build $(BUILD_DIR) --target package
	@if command -v lintian >/dev/null; then lintian --fail-on error,warning $(BUILD_DIR)/quillet_*.deb; fi

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR)
