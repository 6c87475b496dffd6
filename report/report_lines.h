#pragma once
// The lines of a report that are read back (`hexlift-cli report --list`): RunReport writes them,
// ReportStore finds them, both by what is here.
#include <cstddef>
#include <string>
#include <string_view>

namespace hexlift {

// A line of the head: the field's name in a column of its own, then its value.
inline constexpr size_t kHeadFieldWidth = 13;
inline std::string HeadField(std::string_view field) {
    std::string text(field);
    text.resize(kHeadFieldWidth, ' ');
    return text;
}

inline constexpr const char* kStartedField = "started";  // the local time the run began
inline constexpr const char* kCommandField = "command";  // as the user typed it, tidied
// The run's line that gives its verdict: "failed: no-answer, programming of the agent".
inline constexpr const char* kVerdictTag = "verdict";

}  // namespace hexlift
