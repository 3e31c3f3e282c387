# Mirvo: the two commands a newcomer needs are `make run` and `make test`.
BUILD      ?= build
# Benchmarks and packages: the calculation libraries optimised with a profile
# of typical loans; built without the tests.
RELEASE_BUILD ?= build-release
SAN_BUILD  ?= build-sanitize
TSAN_BUILD ?= build-tsan
TYPE       ?= RelWithDebInfo
# The everyday build skips the profile round (below); PGO=ON keeps it.
PGO        ?= OFF
JOBS       ?= 2
# Further CMake settings, e.g. -DMIRVO_LINE_TABLES_ONLY=ON: for build/ and
# build-release/ when first configured, for the others at every run.
MIRVO_CMAKE_FLAGS ?=
CMAKE_GEN  := -G Ninja
# Tests that need a display use Qt's offscreen platform.
export QT_QPA_PLATFORM ?= offscreen

.PHONY: all deps build release test run test-sanitize test-tsan fuzz bench clean package

all: build

deps:
	@./scripts/install-deps.sh

# The everyday build (tests, the program) skips the profile round: the
# figures are the same, only computed a little slower.
$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=$(TYPE) -DMIRVO_PGO=$(PGO) $(MIRVO_CMAKE_FLAGS)

$(RELEASE_BUILD)/build.ninja: | deps
	cmake -S . -B $(RELEASE_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=$(TYPE) -DMIRVO_PGO=ON -DMIRVO_TESTS=OFF $(MIRVO_CMAKE_FLAGS)

release: deps $(RELEASE_BUILD)/build.ninja
	cmake --build $(RELEASE_BUILD) -j$(JOBS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j$(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# Only the program and the files beside it: the window opens long before a
# whole build with the tests would be done.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j$(JOBS) --target runnable
	./scripts/run.sh $(BUILD)

test-sanitize: deps
	cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DMIRVO_SANITIZE=ON -DMIRVO_BENCH=OFF $(MIRVO_CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j$(JOBS)
	# The invariant suite's loans are many times slower unoptimised and under
	# the sanitizers; the ordinary run draws them by the thousand.
	cd $(SAN_BUILD) && MIRVO_INVARIANT_LOANS=$${MIRVO_INVARIANT_LOANS:-300} \
	    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --output-on-failure -j$(JOBS)

# Debian packages of the library, its development files, the program with
# its tools, and the Python binding, in $(RELEASE_BUILD)/packages; their
# contents, control fields and hardening are checked, then lintian.
package: release
	rm -f $(RELEASE_BUILD)/packages/*.deb
	cd $(RELEASE_BUILD) && cpack -G DEB
	./scripts/check-packages.sh $(RELEASE_BUILD)/packages
	lintian --fail-on error $(RELEASE_BUILD)/packages/*.deb

# The library under ThreadSanitizer: only the test that uses many handles
# on many threads at once, in its own build folder.
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRVO_TSAN=ON \
	    -DMIRVO_APP=OFF -DMIRVO_BENCH=OFF -DMIRVO_PGO=OFF $(MIRVO_CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j$(JOBS) --target test_threads
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest -R '^Threads\.' --output-on-failure

bench: release
	./scripts/bench.sh $(RELEASE_BUILD)

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) $(SAN_BUILD) $(TSAN_BUILD)
