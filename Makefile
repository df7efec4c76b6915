# Orvane: `make run` starts the app on its built-in local service; `make test` runs every suite.
# Both install what is missing first, so they work on a fresh Debian machine.

# SANITIZE=address,undefined (or thread): `make test` builds the C++ suites with those
# sanitizers in a folder of their own and runs only them.
SANITIZE   ?=
comma      := ,
BUILD      ?= $(if $(SANITIZE),build-sanitize-$(subst $(comma),-,$(SANITIZE)),build)
WERROR     ?= OFF
# The default service origin of the build; empty keeps CMake's, the local service's origin.
ORIGIN     ?=
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# The market `make run` serves: demo (offline) or live (upstream quotes; needs the internet).
MARKET     ?= demo
# libFuzzer targets (tests/fuzz): clang, AddressSanitizer and UndefinedBehaviorSanitizer.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 300
# The service's readers of outside input from the internet get longer: article extraction and
# the mapping of the provider's answers.
FUZZ_LONG_SECONDS ?= 600
FUZZ_LONG_TARGETS := article_extract live_answers
FUZZ_TARGETS := $(sort $(notdir $(wildcard tests/fuzz/corpus/*)))

.PHONY: all deps ui build run dev package check-cpp test test-core test-ui test-e2e bench screenshots clean fuzz fuzz-build fuzz-replay

all: build

deps:
	@scripts/install-deps

ui: deps
	cd ui && npm run build

CONFIGURE = cmake -S . -B $(BUILD) -DORVANE_WERROR=$(WERROR) $(if $(ORIGIN),-DORVANE_SERVICE_ORIGIN=$(ORIGIN)) \
	-DORVANE_SANITIZE=$(SANITIZE) $(CMAKE_ARGS)

$(BUILD)/CMakeCache.txt:
	$(CONFIGURE)

build: ui $(BUILD)/CMakeCache.txt
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	MARKET=$(MARKET) scripts/run-app $(BUILD)

dev: deps
	scripts/run-dev

# The Debian package of the build: $(BUILD)/orvane_<version>_<arch>.deb (apt install ./...).
package: build
	cd $(BUILD) && cpack -G DEB

ifeq ($(SANITIZE),)
# The package checks (tests/e2e/package/) test the package made from this build.
# Suites that listen on ports run in a network namespace of their own where the machine
# allows one (scripts/desktop-session --own-network), so port 3000 is theirs. The C++ suites
# run beside a throw-away PostgreSQL server (scripts/pg-sandbox), so the service's store and
# HTTP suites run against both storage backends. The deployment tests (tests/e2e/deploy/: two
# instances behind nginx) run with the other end-to-end suites on one SQLite file, then again
# on a PostgreSQL server.
test: build package fuzz-replay
	scripts/check-cpp $(BUILD)
	scripts/pg-sandbox scripts/desktop-session --own-network ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cd ui && npm test
	ORVANE_SHELL_BINARY=$(BUILD)/shell/orvane ORVANE_SERVICE_BINARY=$(BUILD)/service/orvane-service scripts/desktop-session --own-network node --test --test-concurrency=1 tests/e2e/
	ORVANE_SERVICE_BINARY=$(BUILD)/service/orvane-service scripts/pg-sandbox scripts/desktop-session --own-network node --test --test-concurrency=1 tests/e2e/deploy/
else
test: build
	TSAN_OPTIONS="suppressions=$(CURDIR)/shell/tests/net/tsan.supp $(TSAN_OPTIONS)" \
		scripts/pg-sandbox scripts/desktop-session --own-network ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
endif

# clang-format and clang-tidy over the C++ (make test runs it after the build).
check-cpp: build
	scripts/check-cpp $(BUILD)

# The fuzz targets, built with the sanitizers and coverage in their own folder.
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DORVANE_FUZZ=ON \
		-DORVANE_SANITIZE=address,undefined $(if $(ORIGIN),-DORVANE_SERVICE_ORIGIN=$(ORIGIN)) $(CMAKE_ARGS) >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

# Every committed corpus once through its target, so every past fault stays fixed.
fuzz-replay: fuzz-build
	ctest --test-dir $(FUZZ_BUILD) -L fuzz --output-on-failure -j $(JOBS)

# Fuzzes each target for FUZZ_SECONDS, the long ones for FUZZ_LONG_SECONDS (FUZZ_JOBS at
# once); new finds are reported, and crashing inputs join the committed corpus.
fuzz: fuzz-build
	tests/fuzz/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS) \
		$(foreach t,$(FUZZ_TARGETS),$(if $(filter $(t),$(FUZZ_LONG_TARGETS)),$(t)=$(FUZZ_LONG_SECONDS),$(t)))

screenshots: build
	ORVANE_SHELL_BINARY=$(BUILD)/shell/orvane ORVANE_SERVICE_BINARY=$(BUILD)/service/orvane-service scripts/desktop-session node scripts/screenshots.mjs docs/screenshots

bench: build
	scripts/run-benchmarks $(BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) ui/dist
