# Conveniences over build.sh and CMake: `make run` and `make test` are
# `./build.sh run` and `./build.sh test`; the other targets pick build
# directories and options.  CMAKE_FLAGS adds options to every configure step
# (CI: CMAKE_FLAGS=-DKELVARIS_WERROR=ON).

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
CROSS      := arm-linux-gnueabihf i686-linux-gnu x86_64-w64-mingw32
# Perft node budget of the suite test in the cross builds. The native budget
# costs the ARM build about 8 s under qemu-arm's JIT, so they check as much;
# lower it on hosts where the emulators are slow.
CROSS_PERFT_BUDGET ?= 5000000
export BUILD JOBS CMAKE_FLAGS

# configure DIR, OPTIONS: a new build directory gets Ninja when it is here;
# an existing one keeps the generator it was made with.
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
configure = cmake -S . -B $(1) $(if $(wildcard $(1)/CMakeCache.txt),,$(GENERATOR)) $(2) $(CMAKE_FLAGS)

.PHONY: run test build deb sanitize-test tsan-test cross cross-test bench pgo fuzz session-fuzz deps clean

run:
	@./build.sh run

test:
	./build.sh test

build:
	./build.sh build

deb:
	./build.sh deb

sanitize-test:
	BUILD=$(ASAN_BUILD) CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DKELVARIS_SANITIZE=ON $(CMAKE_FLAGS)" ./build.sh test

# The suite under ThreadSanitizer in build-tsan/: its thread tests search
# with helper threads, in the engine's process and over pipes.
TSAN_BUILD ?= build-tsan
tsan-test:
	BUILD=$(TSAN_BUILD) CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARIS_TSAN=ON $(CMAKE_FLAGS)" \
	  ./build.sh build
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ctest --output-on-failure --no-tests=error -j $(JOBS)

# Every target is built and tested even when an earlier one fails; the
# failures are listed at the end.
cross:
	@failed=""; for t in $(CROSS); do \
	  echo "== $$t build"; \
	  $(call configure,build-$$t,-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/$$t.cmake \
	    -DKELVARIS_PERFT_BUDGET=$(CROSS_PERFT_BUDGET)) && \
	  cmake --build build-$$t -j $(JOBS) || failed="$$failed $$t"; done; \
	if [ -n "$$failed" ]; then echo "cross: build failed for$$failed" >&2; exit 1; fi

cross-test:
	@failed=""; for t in $(CROSS); do \
	  echo "== $$t build"; \
	  if ! { $(call configure,build-$$t,-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/$$t.cmake \
	           -DKELVARIS_PERFT_BUDGET=$(CROSS_PERFT_BUDGET)) && cmake --build build-$$t -j $(JOBS); }; then \
	    failed="$$failed $$t(build)"; continue; fi; \
	  echo "== $$t tests"; \
	  if [ $$t = x86_64-w64-mingw32 ]; then (cd build-$$t && ../cmake/wine-server.sh start) || { failed="$$failed $$t(wine)"; continue; }; fi; \
	  (cd build-$$t && ctest --output-on-failure --no-tests=error -j $(JOBS)) || failed="$$failed $$t(tests)"; \
	  if [ $$t = x86_64-w64-mingw32 ]; then (cd build-$$t && ../cmake/wine-server.sh stop); fi; \
	done; \
	if [ -n "$$failed" ]; then echo "cross-test: failed:$$failed" >&2; exit 1; fi; \
	echo "cross-test: every target passed"

bench:
	./build.sh build
	$(if $(filter /%,$(BUILD)),,./)$(BUILD)/bench/bench
	bench/perft_vs_stockfish.sh $(BUILD)

# Profile-guided build in build-pgo/: instrumented, trained on bench and perft, rebuilt.
pgo:
	tools/pgo.sh build-pgo

# The libFuzzer targets of fuzz/, built with clang, ASan, UBSan and the debug
# self-checks, FUZZ_SECONDS each from the seeds in fuzz/corpus; fails on any
# finding (fuzz/run.sh).
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	$(call configure,$(FUZZ_BUILD),-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
	  "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DKELVARIS_FUZZ=ON -DKELVARIS_TESTS=OFF)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Random UCI and xboard sessions against the engine of BUILD (and of the
# sanitizer build, when it has been made, with more time for each answer),
# stockfish the oracle (fuzz/session/run.sh).
SESSION_SECONDS ?= 120
session-fuzz:
	./build.sh build
	fuzz/session/run.sh $(BUILD) $(SESSION_SECONDS)
	if [ -x $(ASAN_BUILD)/fuzz/session/session_fuzz ]; then \
	  cmake --build $(ASAN_BUILD) -j $(JOBS) --target session_fuzz && \
	  fuzz/session/run.sh $(ASAN_BUILD) $$(( $(SESSION_SECONDS) / 2 )) --patience 3; fi

deps:
	.ci/install-deps

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) build-clang build-deb build-pgo $(FUZZ_BUILD) $(addprefix build-,$(CROSS))
