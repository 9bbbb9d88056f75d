# Set-up and everyday commands; see README.md.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

# Builds from the same commit stamp their files with the commit's time, so packages compare equal.
ifeq ($(origin SOURCE_DATE_EPOCH),undefined)
SOURCE_DATE_EPOCH := $(shell git log -1 --format=%ct 2>/dev/null)
endif
ifneq ($(SOURCE_DATE_EPOCH),)
export SOURCE_DATE_EPOCH
endif

.PHONY: all deps build run test package bench clean

all: build

deps:
	@sh scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -z "$${DISPLAY:-}" ] && [ -z "$${WAYLAND_DISPLAY:-}" ]; then \
		echo "zndr needs a graphical display; without one, run it under Xvfb: xvfb-run -a $(BUILD_DIR)/bin/zndr"; \
		exit 1; \
	fi
	sh scripts/run-game.sh $(BUILD_DIR)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

package: build
	cd $(BUILD_DIR) && cpack -G DEB

bench:
	@sh scripts/install-deps.sh --bench
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DZNDR_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)
	sh bench/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
