#pragma once

// The commands only the trend screens handle. They share the namespace and the numbering of
// platform/ids.h; menus, stored toolbars and automation callers rely on the numbers, so never
// renumber one.
namespace cmd {

// The day buttons of the HRV and statistics screens: the first day, the next two at the numbers
// after it, and the whole recording.
inline constexpr int kShowFirstDay = 33318;
inline constexpr int kShowAllDays = 33321;

}  // namespace cmd
