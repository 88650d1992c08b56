#pragma once

#include "platform/ids.h"

// The hint numbers that travel with the document's view updates. A view decides from the number
// what to reload or redraw. The objects some of them carry are in update_hints.h.
namespace hint {
inline constexpr int kDisplayModeChanged = 0;
// The pacemaker templates screen opened at the class and row of a chosen beat.
inline constexpr int kPacemakerTemplateChosen = 13;
inline constexpr int kDisplaySettings = 1000;
inline constexpr int kPositionMoved = 1002;
inline constexpr int kDocumentChanged = 1005;
inline constexpr int kCountsChanged = 1010;  // with TCountsHint
inline constexpr int kHeartRateAveraging = 1011;
inline constexpr int kNavigationRebuild = 1016;
inline constexpr int kPatientData = 1017;
inline constexpr int kEcgPagePositionMoved = 1019;
inline constexpr int kPrintEventStrips = 1021;
inline constexpr int kExtremeShown = 1025;
// A press, drag or release in an interactive plot or tick strip, with TMouseHint.
inline constexpr int kPlotMousePressed = 1026;
inline constexpr int kPlotMouseDragged = 1027;
inline constexpr int kPlotMouseReleased = 1028;
inline constexpr int kEditsChanged = 1031;
inline constexpr int kPacemakerNamesChanged = 1100;
inline constexpr int kTemplateBeatsChosen = 1101;
inline constexpr int kBeatsEdited = 1110;
inline constexpr int kBeatPageClassChanged = 1111;
inline constexpr int kEditsUndone = 1113;
inline constexpr int kProgramAndStartChosen = 1143;
inline constexpr int kLeaveMonitorChosen = 1144;
inline constexpr int kSpanMoved = 2057;
inline constexpr int kPatientDataEdited = 3467;
inline constexpr int kHrvRangeMoved = 3468;
inline constexpr int kEventKindChosen = 20000;
inline constexpr int kExampleTimeChanged = 20003;
inline constexpr int kHrvZoomOrScaleChanged = 22222;
inline constexpr int kHrvDayChanged = 22224;
inline constexpr int kPrintPreparation = 32939;
inline constexpr int kCaliperOff = cmd::kCaliper;
}  // namespace hint
