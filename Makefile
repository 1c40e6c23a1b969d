# Front door for newcomers: `make run` starts the engine, `make test` runs every test.
# CMake does the real work; these targets only pick build directories and options.

BUILD      ?= build
ASAN_BUILD ?= build-asan
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CROSS      := arm-linux-gnueabihf i686-linux-gnu x86_64-w64-mingw32
# Perft node budget of the suite test in the cross builds. The native budget
# costs the ARM build about 8 s under qemu-arm's JIT, so they check as much;
# lower it on hosts where the emulators are slow.
CROSS_PERFT_BUDGET ?= 5000000

.PHONY: run test engine sanitize-test cross cross-test bench match deps clean

# Installs the build tools when they are missing and we may (root with
# apt-get); otherwise says what to install. With "gtest", GoogleTest too.
define need_tools
	@missing=""; for t in cmake c++; do command -v $$t >/dev/null 2>&1 || missing="$$missing $$t"; done; \
	if [ "$(1)" = gtest ] && [ ! -f /usr/src/googletest/CMakeLists.txt ] && \
	   ! ls /usr/lib/*/cmake/GTest/GTestConfig.cmake >/dev/null 2>&1; then missing="$$missing GoogleTest"; fi; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then \
	    echo "Missing:$$missing - installing the build tools with .ci/install-deps build"; .ci/install-deps build; \
	    rm -f $(BUILD)/CMakeCache.txt; \
	  else echo "Missing:$$missing. Install them with: sudo .ci/install-deps build" >&2; exit 1; fi; fi
endef

$(BUILD)/CMakeCache.txt:
	$(call need_tools)
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release

engine: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target kelvaris -j $(JOBS)

run: engine
	@exec ./$(BUILD)/kelvaris

test:
	$(call need_tools,gtest)
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DKELVARIS_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize-test:
	$(call need_tools,gtest)
	cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DKELVARIS_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

cross:
	@for t in $(CROSS); do \
	  cmake -S . -B build-$$t $(GENERATOR) -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/$$t.cmake -DKELVARIS_PERFT_BUDGET=$(CROSS_PERFT_BUDGET) && \
	  cmake --build build-$$t -j $(JOBS) || exit 1; done

cross-test: cross
	@for t in $(CROSS); do \
	  echo "== tests of the $$t build"; \
	  if [ $$t = x86_64-w64-mingw32 ]; then (cd build-$$t && ../cmake/wine-server.sh start) || exit 1; fi; \
	  (cd build-$$t && ctest --output-on-failure -j $(JOBS)); rc=$$?; \
	  if [ $$t = x86_64-w64-mingw32 ]; then (cd build-$$t && ../cmake/wine-server.sh stop); fi; \
	  [ $$rc = 0 ] || exit $$rc; done

bench: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)
	./$(BUILD)/bench/bench
	bench/perft_vs_stockfish.sh $(BUILD)

deps:
	.ci/install-deps

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(addprefix build-,$(CROSS))
