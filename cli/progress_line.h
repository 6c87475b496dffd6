#pragma once
// The one line a terminal shows while a run goes on: where the run is (phase n of m and the step,
// or what it waits for), a bar, the percent of the whole run, the time elapsed and an estimate of
// what is left. It is cut to the terminal's width, least needed parts first, so that it never
// wraps: a wrapped line cannot be drawn again in place and its old copies pile up.
#include <cstdint>
#include <string>

namespace hexlift {

struct ProgressLineState {
    uint32_t phase = 0;  // 0: before the first phase
    uint32_t phases = 0;
    std::string doing;  // the step, or the wait with its figures
    std::string brief;  // the same in fewer words, for a narrow terminal; empty: none
    double fraction = 0;
    uint32_t elapsedMs = 0;
};

// The line's visible text and, apart, the part to colour (the bar), for a terminal of columns.
struct ProgressLine {
    std::string before;  // up to and including the bar's opening bracket
    std::string bar;
    std::string after;
    size_t Width() const { return before.size() + bar.size() + after.size(); }
};

ProgressLine ComposeProgressLine(const ProgressLineState& state, int columns);

// m:ss, as the line and the plain progress lines show times.
std::string MinutesText(uint32_t ms);

}  // namespace hexlift
