#pragma once
// The device states the campaign starts from: one for each upgrade plan, and a current device.
#include "tests/scenarios/scenario_rig.h"

namespace hexlift::campaign {

enum class Plan { Full, FirmwareOnly, Resume, Nothing };

inline constexpr Plan kProgrammingPlans[] = {Plan::Full, Plan::FirmwareOnly, Plan::Resume};

const char* PlanName(Plan plan);  // "full", "firmware", "resume", "nothing"
bool ParsePlan(const std::string& name, Plan& plan);
void ArrangeStart(scenario::Rig& rig, Plan plan);

}  // namespace hexlift::campaign
