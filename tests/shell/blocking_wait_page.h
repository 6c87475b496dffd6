#pragma once
// What the desktop shells' blocking-wait tests share: a page with one label and a timer, the
// wait's length, and the order that every shell must keep around a wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace hexlift::test {

constexpr int kLabel = 100;
constexpr uint32_t kWaitMs = 600;

inline const DialogTemplate kWaitTemplate{
    7, "Wait", 200, 100, {{kLabel, ControlKind::Text, Align::Left, "before", 10, 10, 180, 20}}};

class TimedPage final : public WizardPage {
  public:
    const DialogTemplate& Template() const override { return kWaitTemplate; }
    bool OnSetActive() override {
        if (onActive) onActive();
        return true;
    }
    void OnTimer(int timerId) override { onTimer(timerId); }
    std::function<void()> onActive;
    std::function<void(int)> onTimer;
};

// The journal's entries: "handler" begins the wait, "wait over" ends it, and an entry noted
// while it runs carries " DURING THE WAIT". The handler must end with its wait, nothing may run
// inside it, and what was posted comes behind it in the order it was posted. Returns the entries
// after the wait.
inline std::vector<std::string> ExpectNothingRanInsideTheWait(const std::vector<std::string>& log) {
    for (const std::string& entry : log) EXPECT_EQ(entry.find("DURING"), std::string::npos);
    if (log.size() < 2) {
        ADD_FAILURE() << "the handler did not run to its end";
        return {};
    }
    EXPECT_EQ(log[0], "handler");
    EXPECT_EQ(log[1], "wait over");
    std::vector<std::string> after(log.begin() + 2, log.end());
    auto at = [&](const std::string& what) { return std::find(after.begin(), after.end(), what); };
    EXPECT_LT(at("posted before the wait"), at("posted during the wait"));
    return after;
}

}  // namespace hexlift::test
