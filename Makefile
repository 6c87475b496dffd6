# The two commands a newcomer needs: `make run` and `make test`. Everything else is optional.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup configure build run test bench fuzz screenshots demo campaign package format clean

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
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	tools/run-benchmarks.sh $(BUILD)

fuzz: setup
	tools/run-fuzzers.sh $${FUZZ_SECONDS:-60}

# Power loss at every step of each plan and 10 000 seeded fault runs, under the sanitizers.
campaign: setup
	tools/run-campaign.sh $${CAMPAIGN_SEEDS:-10000}

# PNGs of the pages, rendered offscreen, in $(BUILD)/screenshots, and the demo in its second
# phase (docs/screenshots holds the set the README shows).
screenshots: build
	$(BUILD)/app/screenshots/hexlift_screenshots $(BUILD)/screenshots
	QT_QPA_PLATFORM=offscreen $(BUILD)/demo/hexlift_demo --screenshot $(BUILD)/screenshots/demo.png

# The wizard against a simulated R-482-6 in real time, with a window to plug, power and break it.
demo: build
	$(BUILD)/demo/hexlift_demo

package: build
	cmake --build $(BUILD) --target package -j $(JOBS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) build-*
