#include "cli/progress_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hexlift {

namespace {

constexpr size_t kFullBar = 24;
constexpr size_t kShortestBar = 10;
// The time left is guessed only once the run has moved far enough for its pace to mean anything.
constexpr double kEstimateFrom = 0.03;

int Percent(double fraction) {
    const int percent = int(std::floor(fraction * 100));
    // 100 is the verdict's alone, which takes the line's place: the last phase verified still
    // has the device's start to come.
    return std::min(percent, 99);
}

}  // namespace

std::string MinutesText(uint32_t ms) {
    char text[16];
    const uint32_t seconds = ms / 1000;
    std::snprintf(text, sizeof text, "%u:%02u", unsigned(seconds / 60), unsigned(seconds % 60));
    return text;
}

ProgressLine ComposeProgressLine(const ProgressLineState& state, int columns) {
    // The last column stays empty: some terminals wrap as soon as it is written.
    const size_t room = size_t(std::max(columns, 20) - 1);
    const double fraction = std::clamp(state.fraction, 0.0, 1.0);
    char percent[16];
    std::snprintf(percent, sizeof percent, " %3d%%", Percent(fraction));
    const std::string elapsed = "  " + MinutesText(state.elapsedMs);
    std::string left;
    if (fraction >= kEstimateFrom && fraction < 1)
        left = "  ~" + MinutesText(uint32_t(double(state.elapsedMs) * (1 - fraction) / fraction)) +
               " left";
    std::string phase;
    std::string shortPhase;
    if (state.phases > 0) {
        shortPhase = std::to_string(state.phase) + "/" + std::to_string(state.phases) + " ";
        phase = "Phase " + shortPhase;
    }

    auto make = [&](const std::string& head, const std::string& doing, size_t barWidth,
                    const std::string& estimate) {
        ProgressLine line;
        line.before = head + doing;
        if (barWidth > 0) {
            line.before += " [";
            const size_t filled = size_t(fraction * double(barWidth));
            line.bar = std::string(filled, '#') + std::string(barWidth - filled, '-');
            line.after = "]";
        }
        line.after += percent + elapsed + estimate;
        return line;
    };

    // Parts go, least needed first: the estimate, then the bar (shorter, then gone), then the
    // word "Phase", then words of what the run does (its brief form), and last its end.
    ProgressLine line = make(phase, state.doing, kFullBar, left);
    if (line.Width() <= room) return line;
    line = make(phase, state.doing, kFullBar, "");
    if (line.Width() <= room) return line;
    const size_t withoutBar = make(phase, state.doing, 0, "").Width();
    if (withoutBar + 3 + kShortestBar <= room)
        return make(phase, state.doing, room - withoutBar - 3, "");
    line = make(phase, state.doing, 0, "");
    if (line.Width() <= room) return line;
    line = make(shortPhase, state.doing, 0, "");
    if (line.Width() <= room) return line;
    const std::string& shortest = state.brief.empty() ? state.doing : state.brief;
    line = make(shortPhase, shortest, 0, "");
    if (line.Width() <= room) return line;
    const size_t fixed = make(shortPhase, "", 0, "").Width();
    std::string doing = shortest;
    if (fixed + 4 <= room)
        doing = shortest.substr(0, room - fixed - 3) + "...";
    else
        doing.clear();
    line = make(shortPhase, doing, 0, "");
    if (line.Width() > room)
        line.after.resize(line.after.size() - std::min(line.after.size(), line.Width() - room));
    return line;
}

}  // namespace hexlift
