# The two commands a newcomer needs: `make run` and `make test`. Everything else is optional.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=
WIN_BUILD ?= build-windows
# A test that hangs fails after this many seconds instead of holding the run; the longest passing
# test takes under a minute.
CTEST = ctest --output-on-failure --timeout 600

.PHONY: all setup configure build run test bench fuzz screenshots demo campaign package kernel-test \
        format format-check clean \
        setup-windows windows windows-test windows-gui-test windows-package windows-screenshots

all: build

setup:
	@tools/setup-deps.sh

$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: setup $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/hexlift

test: build
	$(CTEST) --test-dir $(BUILD) -j $(JOBS)

bench: build
	tools/run-benchmarks.sh $(BUILD)

fuzz: setup
	tools/run-fuzzers.sh $${FUZZ_SECONDS:-60}

# Power loss at every step of each plan and 10 000 seeded fault runs, under the sanitizers.
campaign: setup
	tools/run-campaign.sh $${CAMPAIGN_SEEDS:-10000}

# PNGs of the pages, rendered offscreen, in $(BUILD)/screenshots, in the default light palette and
# in a dark one (NAME-dark.png), and the demo in its second phase (docs/screenshots holds the set
# the README shows).
screenshots: build
	$(BUILD)/app/screenshots/hexlift_screenshots $(BUILD)/screenshots
	$(BUILD)/app/screenshots/hexlift_screenshots --dark $(BUILD)/screenshots
	QT_QPA_PLATFORM=offscreen $(BUILD)/demo/hexlift_demo --screenshot $(BUILD)/screenshots/demo.png

# The wizard against a simulated R-482-6 in real time, with a window to plug, power and break it.
demo: build
	$(BUILD)/demo/hexlift_demo

package: build
	cmake --build $(BUILD) --target package -j $(JOBS)

# The package in a Debian 12 guest under QEMU, whose own kernel sees a simulated R-482-6 as a USB
# device: the scenarios through usbhid, hidraw, udev and the package's rule (tools/kernel-test.sh;
# needs root for debootstrap and the chroot). The guest's root is cached in $(BUILD)/kernel-test.
kernel-test: build
	tools/kernel-test.sh $(BUILD)

# Windows: cross-built with mingw-w64 into $(WIN_BUILD), tests run under wine64.
setup-windows:
	@tools/setup-deps.sh windows

$(WIN_BUILD)/CMakeCache.txt: | setup-windows
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	      -DHEXLIFT_BUILD_QT=OFF $(CMAKE_FLAGS)

windows: setup-windows $(WIN_BUILD)/CMakeCache.txt
	cmake --build $(WIN_BUILD) -j $(JOBS)

# Every test once, the wizard's own test on a virtual screen (label gui) among them; it runs
# alone, since a window system's input and drawing lag behind on a loaded machine. The tests
# share one Wine server, started before them (tools/wine-server.sh).
windows-test: windows
	tools/wine-server.sh start
	status=0; $(CTEST) --test-dir $(WIN_BUILD) -j $(JOBS) || status=$$?; \
	  tools/wine-server.sh stop; exit $$status

# The wizard on a virtual screen only, driven by mouse and keyboard.
windows-gui-test: windows
	$(CTEST) --test-dir $(WIN_BUILD) -L gui

# hexlift-1.0b9-win64.zip in $(WIN_BUILD) (hexlift-1.0b9-standin-win64.zip from the stand-ins),
# the same bytes from the same commit.
windows-package: windows
	cmake --build $(WIN_BUILD) --target windows_package

# PNGs of the pages from the Windows shell, under Wine on Xvfb, in $(WIN_BUILD)/screenshots
# (docs/screenshots/windows holds the set the README shows).
# Each page at 100, 125, 150 and 200 % (96 to 192 DPI; NAME@1.25x.png ...); fails when a text
# is cut off by its box.
windows-screenshots: windows
	mkdir -p $(WIN_BUILD)/screenshots
	set -e; for scale in 96: 120:@1.25x 144:@1.5x 192:@2x; do \
	    WINE_DPI=$${scale%%:*} tools/wine-gui-run.sh \
	        $(WIN_BUILD)/app/screenshots/hexlift_win_screenshots.exe $(WIN_BUILD)/screenshots \
	        "$${scale#*:}"; \
	done
	for f in $(WIN_BUILD)/screenshots/*.bmp; do convert "$$f" "$${f%.bmp}.png" && rm "$$f"; done

format: setup
	tools/check-format.sh --fix

# Fails on a C++ file that clang-format would change; CI runs it.
format-check: setup
	tools/check-format.sh

clean:
	rm -rf $(BUILD) build-*
