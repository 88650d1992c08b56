#pragma once

// Numbers of the review and trend screens that other screens or the printed report share: each is
// defined here once and named after it elsewhere. Texts in the resource packs; never renumber one.
namespace layout_ids {

// The heart-rate trend's texts: the scale's title and unit, the legend's minimum, mean and maximum.
inline constexpr int kHRScaleTitle = 14376;
inline constexpr int kHRLegendMin = 14378;
inline constexpr int kHRLegendMean = 14379;
inline constexpr int kHRLegendMax = 14380;
inline constexpr int kRateUnit = 14389;  // "1/min"
// The RR interval's short name, which the strip header's check box and the statistics share.
inline constexpr int kRRInterval = 21088;
// The names of pacemaker classes 13 (artefacts) and 14.
inline constexpr int kPMClass13Name = 21061;
inline constexpr int kPMClass14Name = 14399;

// The template browsers' buttons: count (+ slot, also the command that selects the slot),
// previous and next, and their tool tips.
inline constexpr int kCountButtonFirst = 35000;
inline constexpr int kPreviousButton = 35100;
inline constexpr int kNextButton = 35200;
inline constexpr int kNextTip = 23011;
inline constexpr int kPreviousTip = 23012;

}  // namespace layout_ids
