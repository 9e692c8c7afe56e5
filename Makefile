# Entry points for users and CI: `make demo`, `make test`.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES = g++ cmake make pkg-config libgtest-dev libgmock-dev libtinyxml-dev \
           qt6-base-dev libqt6test6 fonts-dejavu-core \
           unixodbc-dev libsqliteodbc sqlite3 cmark-gfm adwaita-icon-theme xdg-utils \
           libqscintilla2-qt6-dev clang-format python3 man-db
SUDO    := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# ccache speeds up rebuilds where it is installed; it is not required.
LAUNCHER := $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# WERROR=ON makes every warning an error (the CI build does this).
WERROR  ?= OFF

.PHONY: deps configure build build-all test test-asan test-tsan demo bench fuzz install clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing >/dev/null; \
	fi

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXO_WERROR=$(WERROR) $(LAUNCHER) $(CMAKE_EXTRA) >/dev/null

# The five programs and what installing them needs.
build: configure
	@cmake --build $(BUILD) -j $(JOBS) --target programs

# Everything: the programs, the test suites, the fuzz targets' replays, the benchmarks' clients.
build-all: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build-all
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# `make install PREFIX=/opt/vexo`; /usr/local by default.
PREFIX  ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

test-asan:
	@$(MAKE) --no-print-directory test BUILD=build-asan CMAKE_EXTRA=-DVEXO_SANITIZE=ON

# The tests under ThreadSanitizer, in build-tsan/.
test-tsan:
	@$(MAKE) --no-print-directory test BUILD=build-tsan CMAKE_EXTRA=-DVEXO_TSAN=ON

# Only the generator is built; out/ is kept, so hand edits survive a second run.
# The build shows a line per compiled or linked file; the whole log stays in
# demo-build.log and is shown when the build fails.
demo: configure
	@echo "Building vexob in $(BUILD)/ (log: $(BUILD)/demo-build.log)"
	@{ cmake --build $(BUILD) -j $(JOBS) --target vexob 2>&1; echo $$? >$(BUILD)/demo-build.rc; } \
	  | tee $(BUILD)/demo-build.log | grep --line-buffered -E '^\[ *[0-9]+(%|/[0-9]+)\] (Building|Linking)' || true
	@[ "$$(cat $(BUILD)/demo-build.rc)" = 0 ] || { cat $(BUILD)/demo-build.log; exit 1; }
	@sh examples/demo.sh $(BUILD)/bin

# `make fuzz FUZZ_TIME=600` runs each target longer; new inputs go into the corpus
# archives tests/fuzz/corpus/TARGET.tar.xz.
FUZZ_TIME ?= 60
FUZZ_TARGETS = dsm template_load template_exec spj settings expr xmi xml xdsm sections
fuzz:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) clang libclang-rt-14-dev"
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DVEXO_FUZZ=ON -DVEXO_SANITIZE=ON $(LAUNCHER) >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@sh tests/fuzz/run.sh build-fuzz $(FUZZ_TIME) $(FUZZ_TARGETS)

# BASELINE=DIR: the last release's build, which XmiConvert's figures are held against.
bench: build-all
	@command -v python3 >/dev/null || { $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq python3 >/dev/null; }
	@sh bench/render_bench.sh $(BUILD)
	@sh bench/run.sh $(BUILD) $(N)
	@sh bench/foreign_bench.sh $(BUILD)
	@sh bench/xmi_bench.sh $(BUILD) "$(BASELINE)"
	@sh bench/editor_bench.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz out
