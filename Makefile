# Entry points for a fresh Debian 12 machine: `make demo` and `make test` install what is
# missing, build, and run. The tools land in build/.
PACKAGES := g++ cmake make libgtest-dev libgmock-dev zlib1g-dev libdivsufsort-dev
JOBS := $(shell nproc 2>/dev/null || echo 4)

.PHONY: all deps build demo test sanitize clean

all: build

deps:
	@sh scripts/install-deps.sh $(PACKAGES)

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

demo: build
	sh scripts/demo.sh build

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

# Every test again, built with the address and undefined-behaviour sanitizers.
sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

clean:
	rm -rf build build-sanitize
