# Front door of the project: every target installs what it needs first.
#   make run     build and start the game
#   make test    build and run every test   (SANITIZE=1: address + UB sanitizers;
#                SANITIZE=thread: the thread sanitizer over the tests that use other threads)
#   make bench   optimised build, every benchmark
#   make snap    render every screen offscreen into build/snap/*.png
#   make package Debian packages of the game and of the server in build/packages
#   make server  run the game server on loopback for two local windows to play online
#   make cluster the same on two server nodes sharing a Redis, behind haproxy on the same port
#   make fuzz    fuzz the server's and the client's message handling (FUZZ_SECONDS each)
#   make deps    install the Debian packages and the font assets
#   make web      the game for browsers in build/web (index.html, zarvek.js, .wasm, .data)
#   make web-deps the wasm toolchain and the text libraries built for it (once, into build/wasm-deps)
#   make web-run  serve build/web on http://localhost:8080

SHELL := /bin/bash
.DEFAULT_GOAL := run

JOBS ?= $(shell nproc)
SANITIZE ?= 0

ifeq ($(SANITIZE),1)
  PRESET := asan
else ifeq ($(SANITIZE),thread)
  PRESET := tsan
else
  PRESET := dev
endif
BUILD_DIR := build/$(PRESET)

# Every package the build, the tests and the tools need, named explicitly so a bare
# Debian 12 machine gets everything from here.
DEB_PACKAGES := \
  make g++ clang clang-14 libclang-rt-14-dev cmake ninja-build pkg-config clang-format \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libsdl2-dev libsdl2-image-dev libepoxy-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri \
  libfreetype-dev libharfbuzz-dev libfontconfig-dev fontconfig fonts-liberation \
  libutf8proc-dev nlohmann-json3-dev libboost-dev libboost-program-options-dev libssl-dev openssl ca-certificates \
  libpng-dev nodejs redis-server libhiredis-dev haproxy \
  emscripten node-acorn dpkg-dev chromium libnss3-tools xvfb xdotool

RIGHTEOUS_VERSION := 0.4.1
RIGHTEOUS_TTF := assets/fonts/Righteous-Regular.ttf
RIGHTEOUS_LICENSE := assets/fonts/Righteous-OFL.txt
LIBERATION_DIR := /usr/share/fonts/truetype/liberation
LIBERATION_FONTS := assets/fonts/LiberationSans-Regular.ttf assets/fonts/LiberationSans-Bold.ttf

.PHONY: deps packages fonts web web-deps web-test-deps web-run configure build test run bench snap package server cluster fuzz format format-check clean

deps: packages fonts

packages:
	@bash tools/install-packages.sh $(DEB_PACKAGES)

fonts: $(RIGHTEOUS_TTF) $(LIBERATION_FONTS)

# Liberation Sans comes from Debian's fonts-liberation; the game loads it from its own
# asset folder by resource name, so a copy sits there beside Righteous.
assets/fonts/LiberationSans-%.ttf: | packages
	@mkdir -p assets/fonts
	@cp $(LIBERATION_DIR)/LiberationSans-$*.ttf $@

$(RIGHTEOUS_TTF): | packages
	@bash tools/fetch-righteous.sh $(RIGHTEOUS_VERSION) $(RIGHTEOUS_TTF) $(RIGHTEOUS_LICENSE)

# FreeType, HarfBuzz and utf8proc for wasm, built from Debian's source packages into
# $(WASM_DEPS_PREFIX) (include/, lib/, lib/cmake/, lib/pkgconfig/); a second run does nothing.
WASM_DEPS_DIR := build/wasm-deps
WASM_DEPS_PREFIX := $(WASM_DEPS_DIR)/prefix
web-deps: packages
	@bash tools/web/build-wasm-deps.sh $(WASM_DEPS_DIR) $(JOBS)

# The browser build (the web preset, emscripten's toolchain) against those libraries; the page
# goes to build/web. The toolchain's JavaScript optimiser needs tools/web/env.sh's NODE_PATH.
web: web-deps fonts
	@source tools/web/env.sh && cmake --preset web >/dev/null && cmake --build --preset web -j $(JOBS)

# The browser tests' Node packages (puppeteer-core drives the system's Chromium; it downloads
# no browser), pinned by tests/web/package-lock.json.
WEB_TEST_MODULES := tests/web/node_modules/.package-lock.json
web-test-deps: $(WEB_TEST_MODULES)
$(WEB_TEST_MODULES): tests/web/package.json tests/web/package-lock.json | packages
	@cd tests/web && npm ci --no-audit --no-fund --loglevel=error
	@touch $@

WEB_PORT ?= 8080
web-run: web
	@node tools/web/serve.mjs build/web --port $(WEB_PORT)

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

# After the tests, each fuzzer gets a few seconds (built with clang in build/fuzz); the
# sanitizer runs leave that to the plain one. The browser tests (tests/web) load the web
# build, so the plain run makes it first; sanitizers do not reach into wasm, so theirs skip it.
FUZZ_SMOKE_SECONDS ?= 3
test: build $(if $(filter 0,$(SANITIZE)),web) web-test-deps
	@ctest --preset $(PRESET) -j $(JOBS)
ifeq ($(SANITIZE),0)
	@JOBS=$(JOBS) bash fuzz/run.sh $(FUZZ_SMOKE_SECONDS)
endif

run: build
	@bash tools/run-game.sh $(BUILD_DIR)

bench: deps web web-test-deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@bash tools/run-benchmarks.sh build/release
	@bash bench/web/run-web-bench.sh build/web build/release

snap: build
	@bash tools/run-snaps.sh $(BUILD_DIR) build/snap

# Both packages from an optimised build installed under /usr.
package: deps
	@cmake --preset release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@cpack --config build/release/CPackConfig.cmake -B build/packages
	@ls build/packages/*.deb

# The game server on 127.0.0.1:8443 with a development certificate that the dev build trusts.
server: deps
	@bash server/dev/run-dev-server.sh

# The same address served by a cluster on loopback: redis-server, two nodes with --redis on
# 8444 and 8445 (metrics on 9465 and 9466), haproxy on 127.0.0.1:8443 handing out connections
# in turn. Ctrl+C stops all of it.
cluster: deps
	@bash server/dev/run-dev-cluster.sh

FUZZ_SECONDS ?= 60
fuzz: deps
	@bash fuzz/run.sh $(FUZZ_SECONDS)

format:
	@git ls-files '*.h' '*.cpp' | xargs -r clang-format -i

format-check:
	@git ls-files '*.h' '*.cpp' | xargs -r clang-format --dry-run --Werror

clean:
	rm -rf build
