/*
 * Takes a recording through the external library minute by minute and files the beats it returns
 * in the document. VraAnalysisThread sets the sequence: load, open, configure, start, then two
 * leads in, one analysis and the beats out for each minute. A failing step leaves a message in the
 * run state and hands its error number up to a single lambda that releases the library. Minutes
 * must run in ascending order, because the importer checks each beat against the last one in the
 * engine list.
 */
#include "analysis/vra_analysis.h"

#include <array>
#include <exception>

#include "analysis/vra_api.h"
#include "analysis/vra_interface.h"
#include "document/ecg_block.h"
#include "document/profile_keys.h"
#include "document/raw_ecg_data.h"
#include "document/recording_data.h"
#include "document/sample_time.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/clock.h"
#include "platform/io_error.h"

namespace analysis {

namespace {

constexpr int kSampleRate = 125;
constexpr int kBlockMs = platform::kMsPerMinute;

// The number is stored before the flag, so a reader that sees the flag raised finds the matching
// number already there.
void Fail(VraRunState& state, int32_t number) {
  state.error_number.store(number);
  state.error.store(1);
}

}  // namespace

// Steps of 500 ms from 1000 at index 0 to 4000 at index 6. Index 2 has no case because the default
// serves it, so 2, -1 and 9 all give 2000.
int VraPauseMs(int pause_index) {
  switch (pause_index) {
    case 0:
      return 1000;
    case 1:
      return 1500;
    case 3:
      return 2500;
    case 4:
      return 3000;
    case 5:
      return 3500;
    case 6:
      return 4000;
    default:
      return 2000;
  }
}

// Steps of 5 percent, with index 1 left to the default: 0 gives 15, 1 gives 20, 7 gives 50, and -1
// gives 20 as well.
int VraPercent(int percent_index) {
  switch (percent_index) {
    case 0:
      return 15;
    case 2:
      return 25;
    case 3:
      return 30;
    case 4:
      return 35;
    case 5:
      return 40;
    case 6:
      return 45;
    case 7:
      return 50;
    default:
      return 20;
  }
}

int VraDurationSeconds(int duration_index) {
  switch (duration_index) {
    case 0:
      return 10;
    case 2:
      return 30;
    case 3:
      return 60;
    case 4:
      return 120;
    case 5:
      return 180;
    case 6:
      return 300;
    case 7:
      return 600;
    default:
      return 20;
  }
}

std::vector<VraSetting> VraSettings(const CZK470Doc& doc) {
  const TRecordingData& record = doc.GetRecordingData();
  // Pause, deviation and prematurity are the indices the recording record keeps from its last
  // analysis (-1 before the first one, which maps to the middle value); only the duration follows
  // the user's current setting.
  const int duration_index = doc.GetSettings().Int(SettingKey::kAnalyzeArrhyDuration);
  // Each row carries its own error number, because the second is 30 and the position does not give
  // it. With the stored indices at -1 the library gets a 2000 ms pause and 20 percent for
  // deviation and prematurity.
  return {
      {kSampleRate, VRA_ANASET_SAMPRATE, "_125Hz, _ANASET_SAMPRATE", 14},
      {3, VRA_ANASET_RESOLUTION, "_5UV_LSB, _ANASET_RESOLUTION", 30},
      {kBlockMs, VRA_ANASET_DATA_BLOCK, "_60SEC, _ANASET_DATA_BLOCK", 15},
      {2, VRA_ANASET_NOF_LEADS, "_NUM_LEADS_ANA,_ANASET_NOF_LEADS", 16},
      {12, VRA_ANASET_CORR_VES, "12,_ANASET_CORR_VES", 17},
      {40, VRA_ANASET_TEMP_CORR, "40,_ANASET_TEMP_CORR", 18},
      {VraPauseMs(record.pause_threshold), VRA_ANASET_PAUSE, "VraPause, _ANASET_PAUSE", 19},
      {VraPercent(record.arrhythmia_deviation), VRA_ANASET_ABSARRHYT_DEV,
       "_ABSARRDEV_15,_ANASET_ABSARRHYT_DEV", 20},
      {VraDurationSeconds(duration_index), VRA_ANASET_ABSARRHYT_DUR, "_ABSARRDUR_20,_ANASET_ABSARRHYT_DUR",
       21},
      {VraPercent(record.sves_prematurity), VRA_ANASET_SVES_PREMATURE, "_SPRE_20,_ANASET_SVES_PREMATURE", 22},
      {record.pacemaker_recording != 0 ? 1 : 0, VRA_ANASET_PACE_PATIENT, "_NOPACE,_ANASET_PACE_PATIENT", 23},
      {1, VRA_ANASET_ANALYSE_LEADS, "_L1_2,_ANASET_ANALYSE_LEADS", 24},
  };
}

std::string VraResultText(int code) {
  switch (code) {
    case VRA_ERR_NULL_POINTER:
      return "ERR Null pointer";
    case VRA_ERR_INIT_PHASE:
      return "ERR Init Phase";
    case VRA_ERR_TYPE_UNDEFINED:
      return "ERR Type undefined";
    case VRA_ERR_FAIL:
      return "ERR Fail";
    case VRA_ERR_WRONG_DATA:
      return "ERR WrongData";
    case VRA_ERR_NOT_IMPLEMENTED:
      return "ERR Not Implemented";
    default:
      return "ERR Unknown";
  }
}

std::string VraResultMessage(std::string_view function, std::string_view parameters, int code) {
  return "Function: " + std::string(function) + " Parms: " + std::string(parameters) +
         " RetCode : " + VraResultText(code);
}

// The caller picks the error number, since the same result code stands for a different failure at
// each step.
bool CheckVraResult(VraRunState& state, std::string_view function, std::string_view parameters, int code) {
  if (code == VRA_OK) return true;
  state.messages.push_back(VraResultMessage(function, parameters, code));
  return false;
}

// The list it appends to is also the one it checks the order against, so the check spans
// deliveries. The caller must pass a buffer of count times 10 bytes.
void ImportVraBeats(CZK470Doc& doc, int minute, const uint8_t* records, uint16_t count, VraRunState* state) {
  TQRSList& beats = doc.GetEngineQRSList();
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* record = records + static_cast<size_t>(i) * VRA_BEAT_RECORD_SIZE;
    const auto time_ms = static_cast<int32_t>(platform::LoadLE32(record));
    const uint16_t type = platform::LoadLE16(record + 4);
    const uint16_t template_number = platform::LoadLE16(record + 6);
    uint8_t beat_class = 0;
    int family = -1;
    switch (type) {
      case 0:
        beat_class = kClassNormal, family = CZK470Doc::kEngineFamilyNormal;
        break;
      case 2:
        beat_class = kClassVES, family = CZK470Doc::kEngineFamilyVES;
        break;
      case 3:
        beat_class = kClassSVES, family = CZK470Doc::kEngineFamilySVES;
        break;
      case 4:
        beat_class = kClassArtefact, family = CZK470Doc::kEngineFamilyArtefact;
        break;
      // This class has no family, so the beat enters the beat list but no template list, whatever
      // its template number.
      case 5:
        beat_class = kClassExternalType5;
        break;
      // An unknown type is skipped before the time checks, so a bad time in such a record does not
      // end the run.
      default:
        continue;
    }
    // Built only for a fault: a 48 h run imports some 200,000 records.
    const auto where = [minute] { return "analysis library, beats of minute " + std::to_string(minute); };
    if (time_ms < 0)
      throw platform::FormatError(
          where(), "record " + std::to_string(i) + " has the negative time " + std::to_string(time_ms));
    // A sample lasts 8 ms, so 61000 ms becomes position 7625. For minute 1 the limit below is
    // 120000 ms: 119999 passes and 120000 is refused.
    const int32_t position = ToSamples(Millis(time_ms), kSampleRate).value();
    // The library has been given minutes 0..minute only; a beat beyond them cannot be real.
    if (static_cast<int64_t>(time_ms) >= static_cast<int64_t>(minute + 1) * kBlockMs)
      throw platform::FormatError(where(), "record " + std::to_string(i) + " at " + std::to_string(time_ms) +
                                               " ms lies beyond the minutes analysed");
    // Positions are compared, not times, and equal ones pass, so two beats on the same sample are
    // both kept.
    if (beats.GetSize() > 0 && position < beats.ElementAt(beats.GetSize() - 1)->GetPosition())
      throw platform::FormatError(where(), "record " + std::to_string(i) + " at " + std::to_string(time_ms) +
                                               " ms precedes the beat before it");
    // The append must come before the template lists are touched, as they store the beat's index
    // as size minus one.
    beats.Append(TQRSComplex(position, beat_class, kPriorNeverEdited));
    // A template number beyond the working lists files the beat in no class (the VES among such
    // beats are collected after the run).
    if (family >= 0 && template_number < CZK470Doc::kEngineClasses)
      doc.GetEngineTemplates(family)[template_number].Append(beats.GetSize() - 1);
    if (state != nullptr) {
      if (beat_class == kClassNormal) state->normal_count.fetch_add(1);
      if (beat_class == kClassVES) state->ventricular_count.fetch_add(1);
    }
  }
}

namespace {

// After a successful open: the handle, the settings and the library's start. Returns the number
// of the fault, kVraNoError when the library is ready.
int32_t PrepareVraLibrary(const CZK470Doc& doc, CVRAInterface& library, VraHandle handle,
                          VraRunState& state) {
  // A successful open can still leave the handle null, and the calls below need it.
  if (handle == nullptr) {
    state.messages.push_back("Function: OpenInterface Parms: 125, 60000 RetCode : no handle");
    return kVraNoHandle;
  }
  for (const VraSetting& setting : VraSettings(doc)) {
    if (!CheckVraResult(state, "SetAnaData", setting.parameters,
                        library.SetAnaData(handle, setting.value, setting.key)))
      return setting.error;
  }
  if (!CheckVraResult(state, "InitInterface", "-", library.InitInterface(handle))) return kVraInitFailed;
  return kVraNoError;
}

// One analysis channel of minute m to the library as its lead (0 or 1).
int32_t FeedVraLead(CZK470Doc& doc, CVRAInterface& library, VraHandle handle, VraRunState& state, int m,
                    int lead, TECGBlock& block) {
  // A read fault is caught here to get its own number; an exception of an unrelated type would go
  // on to VraAnalysisThread and end as kVraBeatsFailed.
  try {
    doc.GetRawECGData()->GetAnalysisMinute(block, lead, m, true);
  } catch (const platform::IoError& e) {
    state.messages.push_back(e.what());
    return kVraReadFailed;
  }
  // The document counts leads from 0 and the library from 1; the message keeps the document's
  // number.
  if (!CheckVraResult(state, "SetLeadData", lead == 0 ? "0" : "1",
                      library.SetLeadData(handle, block.samples.data(), lead + 1)))
    return lead == 0 ? kVraLead1Failed : kVraLead2Failed;
  return kVraNoError;
}

// The beats the library delivers after minute m, into the document.
int32_t TakeVraBeats(CZK470Doc& doc, CVRAInterface& library, VraHandle handle, VraRunState& state, int m) {
  const uint8_t* records = nullptr;
  uint16_t count = 0;
  // Null records with count 0 and success mean a minute without beats; null with a count is
  // reported as a null pointer.
  const int delivered = library.GetAnaDataBeatP(handle, &records, &count);
  // What was delivered is imported even when the call then reports a fault.
  if (records != nullptr) {
    try {
      ImportVraBeats(doc, m, records, count, &state);
    } catch (const platform::FormatError& e) {
      state.messages.push_back(e.what());
      return kVraBeatsFailed;
    }
  } else if (count != 0 && delivered == VRA_OK) {
    state.messages.push_back(VraResultMessage("GetAnaDataBeatP", "", VRA_ERR_NULL_POINTER));
    return kVraBeatsFailed;
  }
  if (!CheckVraResult(state, "GetAnaDataBeatP", "", delivered)) return kVraBeatsFailed;
  return kVraNoError;
}

// Minute m through the library: both leads, the analysis, its beats.
int32_t AnalyseVraMinute(CZK470Doc& doc, CVRAInterface& library, VraHandle handle, VraRunState& state, int m,
                         TECGBlock& block) {
  for (int lead = 0; lead < 2; ++lead)
    if (const int32_t fault = FeedVraLead(doc, library, handle, state, m, lead, block); fault != kVraNoError)
      return fault;
  if (!CheckVraResult(state, "Analyse", "_ANASET_CONTI_ANA", library.Analyse(handle, VRA_ANASET_CONTI_ANA)))
    return kVraAnalyseFailed;
  return TakeVraBeats(doc, library, handle, state, m);
}

}  // namespace

int32_t VraAnalysisThread(CZK470Doc& doc, CVRAInterface& library, VraRunState& state) {
  VraHandle handle = nullptr;
  bool opened = false;
  bool loaded = false;
  // The returns below all go through this lambda. The interface is closed before the library is
  // unloaded, because Unload clears the CloseInterface pointer. The two flags limit the release to
  // what was acquired: a failed load releases nothing, and a failed open only unloads.
  const auto finish = [&](int32_t number) {
    if (opened && library.CloseInterface != nullptr) library.CloseInterface(&handle);
    if (loaded) library.Unload();
    state.running.store(0);
    if (number != kVraNoError) {
      Fail(state, number);
    } else {
      state.error_number.store(kVraNoError);
    }
    return number;
  };

  try {
    if (library.Load() != CVRAInterface::kOk) {
      state.messages.push_back(library.GetLoadError());
      return finish(kVraLibraryMissing);
    }
    loaded = true;
    const int opened_result = library.OpenInterface(&handle, kSampleRate, kBlockMs);
    if (opened_result != VRA_OK) {
      CheckVraResult(state, "OpenInterface", "125, 60000", opened_result);
      return finish(kVraOpenFailed);
    }
    opened = true;
    if (const int32_t fault = PrepareVraLibrary(doc, library, handle, state); fault != kVraNoError)
      return finish(fault);

    const int minutes = doc.GetRecordingMinutes();
    TECGBlock block;
    // Cancel is looked at between minutes, so a minute under way is finished first. A cancelled
    // run also returns kVraNoError and keeps the beats imported so far; the cancel flag, not the
    // number, tells it from a complete one.
    for (int m = 0; m < minutes && state.cancel.load() == 0 && state.error.load() == 0; ++m) {
      if (const int32_t fault = AnalyseVraMinute(doc, library, handle, state, m, block); fault != kVraNoError)
        return finish(fault);
      state.current_minute.store(m + 1);
    }
    return finish(kVraNoError);
  } catch (const std::exception& e) {
    // Faults without a number of their own, such as a failed allocation, share kVraBeatsFailed;
    // the message tells them apart.
    state.messages.push_back(std::string("The analysis library run failed: ") + e.what());
    return finish(kVraBeatsFailed);
  } catch (...) {
    state.messages.push_back("The analysis library run failed.");
    return finish(kVraBeatsFailed);
  }
}

}  // namespace analysis
