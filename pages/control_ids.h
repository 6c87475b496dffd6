#pragma once
// The ids of the pages' dialog templates and of the controls in them. The pages build their
// templates from these; the shells' tests, the screenshots and the scenario tests find the
// controls by them.

namespace hexlift::ids {

namespace welcome {
inline constexpr int kDialog = 102;
inline constexpr int kPicture = 1001;
inline constexpr int kVersionLine = 1002;
inline constexpr int kTitle = 1003;
inline constexpr int kCreditLine = 1010;
inline constexpr int kCreditLink = 1027;
}  // namespace welcome

namespace information {
inline constexpr int kDialog = 107;
inline constexpr int kConfirmCheck = 1004;
inline constexpr int kInstructionsLabel = 1005;
inline constexpr int kWarningLabel = 1008;
}  // namespace information

namespace connect {
inline constexpr int kDialog = 108;
inline constexpr int kStatusLabel = 1007;
inline constexpr int kInfoLabel = 1009;
inline constexpr int kProgressBar = 1013;
}  // namespace connect

namespace programming {
inline constexpr int kDialog = 109;
inline constexpr int kStatus = 1014;
inline constexpr int kProgressBar = 1000;
inline constexpr int kEraseCaption = 1015;
inline constexpr int kEraseResult = 1018;
inline constexpr int kProgramCaption = 1017;
inline constexpr int kProgramResult = 1019;
inline constexpr int kVerifyCaption = 1016;
inline constexpr int kVerifyResult = 1020;
inline constexpr int kClosingMessage = 1022;
// The result column, from the erase's row down.
inline constexpr int kResults[] = {kEraseResult, kProgramResult, kVerifyResult};
}  // namespace programming

namespace finish {
inline constexpr int kDialog = 110;
inline constexpr int kVerdictLabel = 1023;
inline constexpr int kHintLabel = 1024;
inline constexpr int kReportLink = 1025;
}  // namespace finish

}  // namespace hexlift::ids
