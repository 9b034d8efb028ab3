# Entry points for a fresh Debian 12 machine: `make demo` and `make test` install what is
# missing, build, and run. The tools land in build/.
PACKAGES := g++ cmake make libgtest-dev libgmock-dev zlib1g-dev libdivsufsort-dev
# The fuzz targets: clang with its libFuzzer and sanitizer runtimes, and its OpenMP runtime.
FUZZ_PACKAGES := clang libclang-rt-14-dev libomp-14-dev
# Seconds each fuzz target runs in `make test-fuzz`.
FUZZ_SECONDS ?= 30
JOBS := $(shell nproc 2>/dev/null || echo 4)

.PHONY: all deps fuzz-deps build demo test test-sanitize sanitize test-fuzz clean

all: build

deps:
	@sh scripts/install-deps.sh $(PACKAGES)

fuzz-deps:
	@sh scripts/install-deps.sh $(PACKAGES) $(FUZZ_PACKAGES)

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

demo: build
	sh scripts/demo.sh build

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

# Every test again, built with the address and undefined-behaviour sanitizers.
test-sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

sanitize: test-sanitize

# Each libFuzzer target of tests/fuzz for FUZZ_SECONDS seconds on a copy of its seed corpus.
test-fuzz: fuzz-deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --test-dir build-fuzz -L fuzz --output-on-failure -j $(JOBS)

clean:
	rm -rf build build-sanitize build-fuzz
