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

# A player's build: no test program and no test tool.
build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -z "$${DISPLAY:-}" ] && [ -z "$${WAYLAND_DISPLAY:-}" ]; then \
		echo "zndr needs a graphical display; without one, run it under Xvfb: xvfb-run -a $(BUILD_DIR)/bin/zndr"; \
		exit 1; \
	fi
	sh scripts/run-game.sh $(BUILD_DIR)

test:
	@sh scripts/install-deps.sh --test
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The source and binary packages, built as Debian builds them (dpkg-buildpackage, debian/), from a
# copy of the files a fresh checkout would hold; they land in $(BUILD_DIR)/package/. The package's
# time stamps are its changelog's unless SOURCE_DATE_EPOCH comes from the environment.
package: deps
	rm -rf $(BUILD_DIR)/package
	mkdir -p $(BUILD_DIR)/package/zandor
	git ls-files -z --cached --others --exclude-standard \
		| tar -c --null -T - --ignore-failed-read -f - | tar -x -f - -C $(BUILD_DIR)/package/zandor
	cd $(BUILD_DIR)/package/zandor && $(if $(filter environment,$(origin SOURCE_DATE_EPOCH)),,env -u SOURCE_DATE_EPOCH) \
		DEB_BUILD_OPTIONS="parallel=$(JOBS) $$DEB_BUILD_OPTIONS" dpkg-buildpackage -us -uc
	rm -rf $(BUILD_DIR)/package/zandor

bench:
	@sh scripts/install-deps.sh --test --bench
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=ON -DZNDR_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)
	sh bench/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
