# Orvane: `make run` starts the app on its built-in local service; `make test` runs every suite.
# Both install what is missing first, so they work on a fresh Debian machine.

BUILD      ?= build
WERROR     ?= OFF
ORIGIN     ?= http://localhost:3000
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps ui build run dev test test-core test-ui test-e2e bench clean

all: build

deps:
	@scripts/install-deps

ui: deps
	cd ui && npm run build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DORVANE_WERROR=$(WERROR) -DORVANE_SERVICE_ORIGIN=$(ORIGIN) $(CMAKE_ARGS)

build: ui $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DORVANE_WERROR=$(WERROR) -DORVANE_SERVICE_ORIGIN=$(ORIGIN) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	scripts/run-app $(BUILD)

dev: deps
	scripts/run-dev

test: build
	scripts/desktop-session ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cd ui && npm test
	ORVANE_SHELL_BINARY=$(BUILD)/shell/orvane ORVANE_SERVICE_BINARY=$(BUILD)/service/orvane-service scripts/desktop-session node --test --test-concurrency=1 tests/e2e/

bench: build
	scripts/run-benchmarks $(BUILD)

clean:
	rm -rf $(BUILD) ui/dist
