# make test: install what is missing, configure, build, run every test.
BUILD  ?= build/main
JOBS   ?= $(shell nproc)
CMAKE_FLAGS ?=

export CCACHE_DIR ?= $(HOME)/.cache/ccache

.PHONY: deps configure build test bench clean fuzz fuzz-build fuzz-smoke host-tsan run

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
	@$(MAKE) --no-print-directory host-tsan
	@$(MAKE) --no-print-directory fuzz-smoke

# The engine host's tests under ThreadSanitizer, JUCE included. The JACK smoke test stays out:
# libjack's own synchronisation between clients is invisible to the sanitizer.
HOST_TSAN ?= build/tsan-host
HOST_TSAN_TESTS ?= ^(CorvelEngine|RavuFilePlayer|EarGuard|AudioDeviceSetup|Transport|PeerTable)

host-tsan: deps
	@cmake -S . -B $(HOST_TSAN) -G Ninja -DRAVU_SANITIZE=thread > /dev/null
	@cmake --build $(HOST_TSAN) -j $(JOBS) --target ravu_engine_tests
	@cd $(HOST_TSAN) && ctest --output-on-failure -j $(JOBS) --timeout 300 -R '$(HOST_TSAN_TESTS)'

# The engine's libFuzzer targets (clang build): `make fuzz` runs each for FUZZ_TIME seconds on a
# corpus that grows in $(FUZZ_BUILD)/corpus, `make test` for FUZZ_SMOKE seconds. Crashing inputs
# land in $(FUZZ_BUILD)/crashes, each target's output in $(FUZZ_BUILD)/logs.
FUZZ_BUILD   ?= build/fuzz
FUZZ_TARGETS ?= classify ingest
FUZZ_TIME    ?= 60
FUZZ_SMOKE   ?= 10

fuzz-build: deps
	@CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -G Ninja -DRAVU_ENGINE_ONLY=ON -DRAVU_FUZZ=ON > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target corvel_fuzz
	@rm -rf $(FUZZ_BUILD)/seeds && $(FUZZ_BUILD)/tests/fuzz/corvel_fuzz_seeds $(FUZZ_BUILD)/seeds

# $(call run-fuzzers,seconds): each target in turn; a crash prints its log and fails.
run-fuzzers = set -e; cd $(FUZZ_BUILD); mkdir -p crashes logs; for t in $(FUZZ_TARGETS); do \
	  mkdir -p corpus/$$t; printf 'fuzz %s (%s s): ' $$t $(1); \
	  if tests/fuzz/corvel_fuzz_$$t -max_total_time=$(1) -timeout=10 -artifact_prefix=crashes/$$t- \
	    corpus/$$t seeds/$$t > logs/$$t.log 2>&1; then tail -n 1 logs/$$t.log; \
	  else cat logs/$$t.log; exit 1; fi; done

fuzz: fuzz-build
	@$(call run-fuzzers,$(FUZZ_TIME))

fuzz-smoke: fuzz-build
	@$(call run-fuzzers,$(FUZZ_SMOKE))

# make run: installs what is missing, builds the desktop program (a development build, on the
# embedded fake service, unless RAVU_BUILD_NUMBER was set) and starts it; RUN_ARGS reach its
# command line as developer options, e.g. RUN_ARGS=--fake-latency=50.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target Ravu
	@$(BUILD)/shell/ravu $(RUN_ARGS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build
