# make test: install what is missing, configure, build, run every test.
BUILD  ?= build/main
JOBS   ?= $(shell nproc)
CMAKE_FLAGS ?=

export CCACHE_DIR ?= $(HOME)/.cache/ccache

.PHONY: deps configure build test bench clean fuzz fuzz-build fuzz-smoke run uitest uitest-all

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Every test also runs under AddressSanitizer with UBSan (the whole tree, JUCE included), and the
# tests of the threaded code (corvel, jamnet, engine, the core's service and app, the shell, the
# bridge, the plug-in in a host, the whole program) under ThreadSanitizer; a ThreadSanitizer build
# makes the whole tree but only those test programs. The uitest stage then runs a few keywords
# again on each sanitizer build's program.
SANITIZED ?= asan:address,undefined tsan:thread
export UBSAN_OPTIONS ?= print_stacktrace=1

# Tests that need a display start an Xvfb of their own and point DISPLAY at it; every other test
# sees a display that does not exist, so the framework never falls back to ":0", which may be
# another test's Xvfb for the moment.
TEST_ENV ?= env DISPLAY=:65000

test: build
	@cd $(BUILD) && $(TEST_ENV) ctest --output-on-failure -j $(JOBS) --timeout 300
	@set -e; for s in $(SANITIZED); do d=build/$${s%%:*}; \
	  cmake -S . -B $$d -G Ninja -DRAVU_SANITIZE=$${s#*:} > /dev/null; \
	  cmake --build $$d -j $(JOBS); \
	  (cd $$d && $(TEST_ENV) ctest --output-on-failure -j $(JOBS) --timeout 600); done
	@$(MAKE) --no-print-directory fuzz-smoke
	@$(MAKE) --no-print-directory uitest

# The program's built-in UI self-test, one private Xvfb per keyword of scripts/uitest-keywords;
# its last line is "uitest: N passed, M failed". uitest-all runs every group as one process.
uitest:
	@UITEST_PROGRAM=$(CURDIR)/$(BUILD)/shell/ravu bash scripts/uitest.sh

uitest-all: build
	@UITEST_PROGRAM=$(CURDIR)/$(BUILD)/shell/ravu bash scripts/uitest.sh all

# The libFuzzer targets (clang build): `make fuzz` runs each for FUZZ_TIME seconds on a corpus that
# grows in $(FUZZ_BUILD)/corpus, `make test` for FUZZ_SMOKE seconds. The program of target t is
# tests/fuzz/<library>_fuzz_<t>. Crashing inputs land in $(FUZZ_BUILD)/crashes, each target's
# output in $(FUZZ_BUILD)/logs.
FUZZ_BUILD   ?= build/fuzz
# stream, the jam server's stream after the login, is run by hand (FUZZ_TARGETS=stream): in long
# runs its rig has twice seen the client close the connection, which no input shows alone.
FUZZ_TARGETS ?= classify ingest osc slip client json manifest left_on_quit realtime chat exif chat_text photo chat_layout header mp3 flac
FUZZ_TIME    ?= 60
FUZZ_SMOKE   ?= 10

fuzz-build: deps
	@CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -G Ninja -DRAVU_FUZZ=ON > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target ravu_fuzz
	@rm -rf $(FUZZ_BUILD)/seeds && for w in $(FUZZ_BUILD)/tests/fuzz/*_fuzz_seeds; do $$w $(FUZZ_BUILD)/seeds || exit 1; done

# $(call run-fuzzers,seconds): all targets at once, one process each; a crash prints its log and fails.
run-fuzzers = cd $(FUZZ_BUILD); mkdir -p crashes logs; for t in $(FUZZ_TARGETS); do mkdir -p corpus/$$t seeds/$$t; \
	  tests/fuzz/*_fuzz_$$t -max_total_time=$(1) -timeout=10 -artifact_prefix=crashes/$$t- \
	    corpus/$$t seeds/$$t > logs/$$t.log 2>&1 & echo $$! > logs/$$t.pid; done; \
	failed=0; for t in $(FUZZ_TARGETS); do \
	  if wait $$(cat logs/$$t.pid); then printf 'fuzz %s (%s s): %s\n' $$t $(1) "$$(tail -n 1 logs/$$t.log)"; \
	  else cat logs/$$t.log; failed=1; fi; done; exit $$failed

fuzz: fuzz-build
	@$(call run-fuzzers,$(FUZZ_TIME))

fuzz-smoke: fuzz-build
	@$(call run-fuzzers,$(FUZZ_SMOKE))

# make run: installs what is missing, builds the desktop program (a development build, on the
# embedded fake service, unless RAVU_BUILD_NUMBER was set) and starts it signed in with a fresh
# test account (RUN_LOGIN= for the sign-in screen and the fake's saved accounts); RUN_ARGS reach
# its command line as developer options, e.g. RUN_ARGS=--fake-latency=50.
RUN_LOGIN ?= --fake-login
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target Ravu
	@$(BUILD)/shell/ravu $(RUN_LOGIN) $(RUN_ARGS)

# The benchmark programs, then the program's idle cost and its start, idle and memory figures
# (they need Xvfb and openbox; the figures a network namespace of their own where one can be made).
# Every program runs; one that fails (the room benchmark when it misses a goal) fails the target at the end.
bench: build
	@failed=""; for b in $(BUILD)/bench/*_bench; do [ ! -x "$$b" ] || "$$b" || failed="$$failed $${b##*/}"; done; \
	bash bench/idle/idle-cost.sh $(BUILD)/shell/ravu || failed="$$failed idle-cost"; \
	if unshare -n true 2> /dev/null; then unshare -n sh -c 'ip link set lo up && $(BUILD)/bench/program_figures $(BUILD)/shell/ravu'; \
	else $(BUILD)/bench/program_figures $(BUILD)/shell/ravu; fi || failed="$$failed program_figures"; \
	if [ -n "$$failed" ]; then echo "bench: failed or missed a goal:$$failed"; exit 1; fi

clean:
	rm -rf build
