# make test: install what is missing, configure, build, run every test.
BUILD  ?= build/main
JOBS   ?= $(shell nproc)
CMAKE_FLAGS ?=

export CCACHE_DIR ?= $(HOME)/.cache/ccache

.PHONY: deps configure build test bench clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build
