#pragma once

// The commands only the trend screens handle. They share the namespace and the numbering of
// platform/ids.h; menus, stored toolbars and automation callers rely on the numbers, so never
// renumber one.
namespace cmd {

// The day buttons of the HRV and statistics screens: the first day, the next two at the numbers
// after it, and the whole recording.
inline constexpr int kShowFirstDay = 33318;
inline constexpr int kShowAllDays = 33321;

// The Go to menu's episode jumps, to the start of the longest or fastest episode of a kind, as the
// statistics summary's buttons go.
inline constexpr int kGoToLongestBradycardia = 33340;
inline constexpr int kGoToLongestTachycardia = 33341;
inline constexpr int kGoToLongestVt = 33342;
inline constexpr int kGoToFastestVt = 33343;
inline constexpr int kGoToLongestVBigeminy = 33344;
inline constexpr int kGoToFastestVBigeminy = 33345;
inline constexpr int kGoToLongestVTrigeminy = 33346;
inline constexpr int kGoToFastestVTrigeminy = 33347;
inline constexpr int kGoToLongestSvt = 33348;
inline constexpr int kGoToFastestSvt = 33349;

}  // namespace cmd
