#pragma once

// The commands of the beat editor, which the strip window's menus, toolbar and keys send and the
// editor carries out. They share the namespace and the numbering of platform/ids.h; menus, stored
// toolbars and automation callers rely on the numbers, so never renumber one.
namespace cmd {

// Relabelling the beat at the point, and deleting it.
inline constexpr int kBeatNormal = 32845;
inline constexpr int kBeatVES = 32846;
inline constexpr int kBeatSVES = 32847;
inline constexpr int kBeatArtefact = 32848;
inline constexpr int kDeleteBeat = 32950;
inline constexpr int kDeleteEvent = 32851;

// Ranges: the mark at the start, then the relabel or the episode up to the point.
inline constexpr int kMarkRangeStart = 32852;
inline constexpr int kRangeUnlabel = 32853;
inline constexpr int kRangeVES = 32830;
inline constexpr int kRangeSVES = 32831;
inline constexpr int kRangeNormal = 32921;
inline constexpr int kRangeArtefact = 32923;
inline constexpr int kRangeFibrillation = 33204;
inline constexpr int kRangeFlutter = 33205;

}  // namespace cmd
