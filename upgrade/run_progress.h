#pragma once
// The progress of a whole run as one figure, from 0 to 1 across its phases: each phase weighs what
// its steps cost (the erase, one unit per record programmed, the verification), so that the figure
// moves at about the pace of the run. It never falls back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "upgrade/upgrade_steps.h"

namespace hexlift {

class RunProgress {
  public:
    // A new run: the records of each phase's image, in the order the phases run.
    void Begin(const std::vector<uint32_t>& phaseRecords);
    // Where the run stands: the phase (0-based), the step that runs, and the step's own count.
    // Returns the figure.
    double At(size_t phase, ProgrammingStep step, int32_t done, int32_t total);
    // A phase verified.
    double PhaseDone(size_t phase);
    double Fraction() const { return fraction; }

  private:
    double WorkBefore(size_t phase) const;
    double Advance(double work);

    std::vector<uint32_t> records;
    double totalWork = 0;
    double fraction = 0;
};

}  // namespace hexlift
