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

# The engine's tests also run under AddressSanitizer with UBSan and under ThreadSanitizer.
SANITIZED ?= asan:address,undefined tsan:thread

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300
	@set -e; for s in $(SANITIZED); do d=build/$${s%%:*}; \
	  cmake -S . -B $$d -G Ninja -DRAVU_ENGINE_ONLY=ON -DRAVU_SANITIZE=$${s#*:} > /dev/null; \
	  cmake --build $$d -j $(JOBS); \
	  (cd $$d && ctest --output-on-failure -j $(JOBS) --timeout 300); done

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build
