/*
 * Answers two questions about a class code: its fixed name, and whether the RR exports label it.
 * Both accept any int and check its range before using it.
 */
#include "document/beat_class.h"

namespace {

// The position in the table is the class code, so entries must not be moved or removed: "BattOff"
// stands at index 34 to match kClassBattOff. The nullptr entries hold the places of codes without
// a name.
constexpr const char* kNames[kClassCount] = {
    "PaceMaker",
    "Normal",
    "ATypical",
    "Marker",
    "LeadOff",
    "Artefakt",
    "Pause",
    "Bradycardia",
    "Tachycardia",
    "SVES",
    "SVCouplet",
    "SVTriplet",
    "SVTachycardia",
    "SVBigeminy",
    "SVTrigeminy",
    "VES",
    "VCouplet",
    "VTriplet",
    "VTachycardia",
    "VBigeminy",
    "VTrigeminy",
    "User",
    "Undefined",
    "RonT",
    "Arrhythmia",
    "ST Episode 1",
    "ST Episode 2",
    "ST Episode 3",
    "ZeroSet",
    "PacedBeats",
    "Atrial Fibrillation",
    "Atrial Flutter",
    nullptr,
    nullptr,
    "BattOff",
    nullptr,
    nullptr,
    nullptr,
    "DebugS",
    nullptr,
};

}  // namespace

// An out-of-range code and an unnamed one both give nullptr, so callers must test the result
// before using it as text.
const char* BeatClassName(int code) { return IsValidClassCode(code) ? kNames[code] : nullptr; }

bool HasRrExportLabel(int code) {
  // Must come before the cast, which keeps only eight bits: 257 would turn into 1 and pass as
  // kClassNormal.
  if (!IsValidClassCode(code)) return false;
  // Every class listed, no default: a new class is a compiler warning here until it says.
  switch (static_cast<BeatClass>(code)) {
    case kClassPaceMaker:
    case kClassNormal:
    case kClassArtefact:
    case kClassSVES:
    case kClassVES:
    case kClassPacedBeat:
      return true;
    case kClassATypical:
    case kClassMarker:
    case kClassLeadOff:
    case kClassPause:
    case kClassBradycardia:
    case kClassTachycardia:
    case kClassSVCouplet:
    case kClassSVTriplet:
    case kClassSVTachycardia:
    case kClassSVBigeminy:
    case kClassSVTrigeminy:
    case kClassVCouplet:
    case kClassVTriplet:
    case kClassVTachycardia:
    case kClassVBigeminy:
    case kClassVTrigeminy:
    case kClassUser:
    case kClassUndefined:
    case kClassRonT:
    case kClassArrhythmia:
    case kClassSTEpisode1:
    case kClassSTEpisode2:
    case kClassSTEpisode3:
    case kClassZeroSet:
    case kClassAtrialFibrillation:
    case kClassAtrialFlutter:
    case kClassRecorderMinute:
    case kClassBattOff:
    case kClassExternalType5:
    case kClassDebugS:
      return false;
  }
  // The codes no class has (33, 36, 37, 39).
  return false;
}
