# The project's commands; see README.md. Every target installs missing packages first.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 15
MINUTES ?= 30
# Tests that need a display get a virtual X server when none is set.
XRUN := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1920x1200x24 -noreset")
SAN_ENV := ASAN_OPTIONS=abort_on_error=0:detect_leaks=1:allocator_may_return_null=1 \
           LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
           UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The builds are the presets of CMakePresets.json; WERROR=ON (CI) makes any compiler warning an error and
# stays in the build's cache.
PRESET_ARGS := $(if $(WERROR),-DZEB_WERROR=$(WERROR))

.PHONY: deps build res run install uninstall package check test test-release test-asan test-fuzz fuzz soak bench \
        bench-compare bench-web format format-check clean replays web serve-web windows test-windows

deps:
	@bash scripts/install-deps.sh

# Builds show their lines only when they build something or fail (scripts/quiet-build.sh).
build: deps
	@cmake --preset release $(PRESET_ARGS) >/dev/null
	@bash scripts/quiet-build.sh cmake --build --preset release -j$(JOBS)

res: build
	@bash scripts/make-res.sh build

# The Windows program build-windows/kazpi.exe, cross-built with mingw-w64 (statically linked), with the
# native build's mapinc and res/ (linked beside it).
windows: res
	@cmake --preset windows $(PRESET_ARGS) >/dev/null
	@bash scripts/quiet-build.sh cmake --build --preset windows -j$(JOBS)
	@ln -sfn ../res build-windows/res

# The game and res/ (not the tests); game options go in ARGS: make run ARGS="--window --keep-aspect"
run: deps
	@bash scripts/run-game.sh build $(JOBS) $(ARGS)

# The game and the engine under PREFIX (GNU install dirs); uninstall removes what the last install listed in
# build/install_manifest.txt; package builds the Debian packages and the relocatable .tar.gz in build/, and
# the Windows zip in build-windows/, and says which files it made.
PREFIX ?= /usr/local

install: res
	cmake --install build --prefix "$(PREFIX)"

uninstall:
	@bash scripts/uninstall.sh build/install_manifest.txt

package: res windows
	@bash scripts/make-package.sh build build-windows

# Before every commit: the layout check, the release build and the tests labelled headless or gl.
check: format-check res
	$(XRUN) ctest --preset check -j$(JOBS)

test: test-release test-asan test-fuzz test-windows

# The release suite covers the web build too, so the page is built first.
test-release: res web
	$(XRUN) ctest --preset release -j$(JOBS)

# The Windows build's tests under wine, in a wine prefix made afresh in build-windows/ (tests/windows/).
test-windows: windows
	ctest --test-dir build-windows -j$(JOBS) --output-on-failure

# The sanitizer options of SAN_ENV come with the test preset.
test-asan: res
	@cmake --preset asan $(PRESET_ARGS) >/dev/null
	@cmake --build --preset asan -j$(JOBS)
	$(XRUN) ctest --preset asan -j$(JOBS)

# libFuzzer targets, each run for FUZZ_SECONDS; skipped where clang is missing.
test-fuzz: deps
	@if command -v clang++ >/dev/null; then \
	    cmake --preset fuzz -DFUZZ_SECONDS=$(FUZZ_SECONDS) $(PRESET_ARGS) >/dev/null && \
	    cmake --build --preset fuzz -j$(JOBS) && \
	    ctest --preset fuzz -j$(JOBS); \
	else echo "clang++ not found: fuzz targets skipped"; fi

# One fuzz target for a bounded time: make fuzz TARGET=fuzz_coreimage FUZZ_SECONDS=600
# Runs side by side: the configure and the build of build-fuzz take turns under one lock, the runs do not.
fuzz: deps
	@mkdir -p build-fuzz
	@flock build-fuzz/.build-lock sh -c 'cmake -S . -B build-fuzz -DZEB_FUZZ=ON -DCMAKE_C_COMPILER=clang \
	      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && \
	      cmake --build build-fuzz -j$(JOBS) --target $(TARGET)'
	cd build-fuzz/tests/fuzz && $(SAN_ENV) ./$(TARGET) -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=4096 \
	    -print_final_stats=1 corpus/$(TARGET) $(wildcard $(CURDIR)/tests/fuzz/seeds/$(TARGET:fuzz_%=%))

# The autopilot's recordings in tests/replays, made again with their event lists when the game's logic or
# resources change on purpose.
replays: res
	@bash scripts/make-replays.sh build

# Benchmarks that open a window get an X server of their own.
# The real game played through XTEST for MINUTES minutes with a save every minute: make soak MINUTES=30
soak: res
	MINUTES=$(MINUTES) bash scripts/soak.sh build

bench: build
	@for b in build/bench/bench_*; do echo "== $$b"; tests/own-xserver.sh ./$$b; done

# The web page's figures in headless Chromium: passes and frames per second, sizes, first frame, memory.
bench-web: web
	@/usr/bin/python3 bench/web/bench_web.py build-web

# A base revision against the working tree, with the picture check: make bench-compare BASE=<rev>
bench-compare: deps
	@bash bench/compare.sh $(BASE)

# The tree's C++ sources in the layout of .clang-format: format rewrites them, format-check fails on any that
# differs.
FORMAT_FILES = git ls-files '*.cpp' '*.h'

format: deps
	@$(FORMAT_FILES) | xargs clang-format -i

format-check: deps
	@$(FORMAT_FILES) | xargs clang-format --dry-run -Werror && echo "format: every file matches .clang-format"

# The game as a web page in build-web/ (emscripten), over the native build's tools and res/; serve-web serves
# it on 127.0.0.1 and prints the address (PORT, 8080 unless told).
PORT ?= 8080

web: res
	@bash scripts/make-web.sh build $(JOBS)

serve-web:
	@python3 scripts/serve-web.py build-web $(PORT)

clean:
	rm -rf build build-asan build-fuzz build-web build-windows
