#pragma once
// A progress bar's numbers as the platform keeps them: a range whose upper end is an unsigned
// 16-bit number, a position held inside the range, and a step that wraps to the start once it
// passes the end. Both shells keep one of these per bar, so both show the same picture.
#include <algorithm>
#include <cstdint>

namespace hexlift {

struct ProgressState {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;

    void SetRange(int newLow, int newHigh) {
        low = newLow;
        high = static_cast<uint16_t>(newHigh);
        pos = Clamp(pos);
    }
    void SetPos(int newPos) { pos = Clamp(newPos); }
    void StepIt() {
        pos += step;
        if (pos > high) pos = low;
        if (pos < low) pos = high;
    }

  private:
    int Clamp(int value) const { return high < low ? low : std::clamp(value, low, high); }
};

}  // namespace hexlift
