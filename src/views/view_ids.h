#pragma once

// String ids of the ECG screens that the screens above them (trends, beat and template pages) and
// the printed report share: each is defined here once and named after it elsewhere. Texts in the
// resource packs; never renumber one.
namespace view_ids {

// The time axis's caption under the trends.
inline constexpr int kTimeCaption = 14382;
// The captions of the ST scale: the trend, "ST", level and slope.
inline constexpr int kTrendCaption = 14377;
inline constexpr int kSTCaption = 14391;
inline constexpr int kLevelCaption = 14392;
inline constexpr int kSlopeCaption = 14393;
// The channels' labels follow this id by channel number.
inline constexpr int kChannelLabel = 14394;
// The units after the "1" of the calibration bars: seconds and millivolts.
inline constexpr int kSecondUnit = 16003;
inline constexpr int kMillivoltUnit = 16004;

}  // namespace view_ids
