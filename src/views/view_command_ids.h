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

// The ECG strip window: the strip cursor, user markers and the strip's scale steps, which the
// window passes down to its areas.
inline constexpr int kTakeCursor = 32823;
inline constexpr int kUserMarker = 32872;
inline constexpr int kStripFaster = 33008;
inline constexpr int kStripSlower = 33009;
inline constexpr int kStripLarger = 33010;
inline constexpr int kStripSmaller = 33011;

// The live ECG's amplitude steps.
inline constexpr int kOnlineAmplitudeUp = 33016;
inline constexpr int kOnlineAmplitudeDown = 33017;

}  // namespace cmd
