#include "upgrade/run_progress.h"

#include <algorithm>

namespace hexlift {

namespace {

// The erase and the verification in records programmed in the same time, as a typical device takes
// them at full speed (about 1.5 records a millisecond): an erase with the wait for its reply about
// a second, the device's CRC of its range with the pause after it about half a second.
constexpr double kEraseWork = 1500;
constexpr double kVerifyWork = 750;

double PhaseWork(uint32_t records) {
    return kEraseWork + records + kVerifyWork;
}

}  // namespace

void RunProgress::Begin(const std::vector<uint32_t>& phaseRecords) {
    records = phaseRecords;
    totalWork = 0;
    for (uint32_t count : records) totalWork += PhaseWork(count);
    fraction = 0;
}

double RunProgress::WorkBefore(size_t phase) const {
    double work = 0;
    for (size_t i = 0; i < phase && i < records.size(); ++i) work += PhaseWork(records[i]);
    return work;
}

double RunProgress::Advance(double work) {
    if (totalWork > 0) fraction = std::max(fraction, std::min(1.0, work / totalWork));
    return fraction;
}

double RunProgress::At(size_t phase, ProgrammingStep step, int32_t done, int32_t total) {
    if (phase >= records.size()) return fraction;
    double work = WorkBefore(phase);
    switch (step) {
        case ProgrammingStep::Programming:
            work += kEraseWork;
            if (total > 0) work += double(records[phase]) * std::clamp(done, 0, total) / total;
            break;
        case ProgrammingStep::Verifying:
            work += kEraseWork + records[phase];
            break;
        default:  // the erase counts when it is done
            break;
    }
    return Advance(work);
}

double RunProgress::PhaseDone(size_t phase) {
    return Advance(WorkBefore(phase + 1));
}

}  // namespace hexlift
