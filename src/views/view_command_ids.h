#pragma once

// The commands only the views handle. They share the namespace and the numbering of
// platform/ids.h; menus, stored toolbars and automation callers rely on the numbers, so never
// renumber one.
namespace cmd {

// The first two ST positions; the third is shared with the HRV screens' buttons.
inline constexpr int kGoToST1 = 32915;
inline constexpr int kGoToST2 = 32916;

// The ECG page window: centring, the analysed channels and auto-scroll.
inline constexpr int kCentrePage = 32498;
inline constexpr int kAnalysedChannels = 32832;
inline constexpr int kStartStopAutoScroll = 32963;
inline constexpr int kAutoScroll = 32990;

}  // namespace cmd
