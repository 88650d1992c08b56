#pragma once

#include "platform/ids.h"

// The hint numbers that travel with the document's view updates. A view decides from the number
// what to reload or redraw. The objects some of them carry are in update_hints.h.
namespace hint {

// Hints are numbered apart from strings, controls and messages: a hint may share its number with
// one of them and mean something else.
using ViewHint = int;

inline constexpr ViewHint kDisplayModeChanged = 0;
// The pacemaker templates screen opened at the class and row of a chosen beat.
inline constexpr ViewHint kPacemakerTemplateChosen = 13;
inline constexpr ViewHint kDisplaySettings = 1000;
inline constexpr ViewHint kPositionMoved = 1002;
inline constexpr ViewHint kDocumentChanged = 1005;
inline constexpr ViewHint kCountsChanged = 1010;  // with TCountsHint
inline constexpr ViewHint kHeartRateAveraging = 1011;
inline constexpr ViewHint kNavigationRebuild = 1016;
inline constexpr ViewHint kPatientData = 1017;
inline constexpr ViewHint kEcgPagePositionMoved = 1019;
inline constexpr ViewHint kPrintEventStrips = 1021;
inline constexpr ViewHint kExtremeShown = 1025;
// A press, drag or release in an interactive plot or tick strip, with TMouseHint.
inline constexpr ViewHint kPlotMousePressed = 1026;
inline constexpr ViewHint kPlotMouseDragged = 1027;
inline constexpr ViewHint kPlotMouseReleased = 1028;
inline constexpr ViewHint kEditsChanged = 1031;
inline constexpr ViewHint kPacemakerNamesChanged = 1100;
inline constexpr ViewHint kTemplateBeatsChosen = 1101;
inline constexpr ViewHint kBeatsEdited = 1110;
inline constexpr ViewHint kBeatPageClassChanged = 1111;
inline constexpr ViewHint kEditsUndone = 1113;
inline constexpr ViewHint kProgramAndStartChosen = 1143;
inline constexpr ViewHint kLeaveMonitorChosen = 1144;
inline constexpr ViewHint kSpanMoved = 2057;
inline constexpr ViewHint kPatientDataEdited = 3467;
inline constexpr ViewHint kHrvRangeMoved = 3468;
inline constexpr ViewHint kEventKindChosen = 20000;
inline constexpr ViewHint kExampleTimeChanged = 20003;
inline constexpr ViewHint kHrvZoomOrScaleChanged = 22222;
inline constexpr ViewHint kHrvDayChanged = 22224;
inline constexpr ViewHint kPrintPreparation = 32939;
inline constexpr ViewHint kCaliperOff = cmd::kCaliper;
}  // namespace hint
