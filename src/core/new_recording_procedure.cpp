/*
 * Takes a document from the request for a new recording to the display of its programming screen.
 * Both StartNewRecording overloads let the document decide the next step; only the read-out step
 * goes on to RunNewRecordingProcedure, which picks the automated or the interactive run from the
 * command line. Both runs search for a recorder, set the channel count by its kind and show a
 * prompt. The interactive run stores patient and recording data after the last confirmation, the
 * automated one before the search, and it reports failure through the automation exit code.
 */
#include "core/new_recording_procedure.h"

#include <optional>
#include <string>

#include "core/automation_command_line_info.h"
#include "core/automation_exit_codes.h"
#include "dialogs/patient_property_sheet.h"
#include "dialogs/patient_sheet_flags.h"
#include "dialogs/recording_prompt_dlgs.h"
#include "document/display_mode.h"
#include "document/patient_data.h"
#include "document/record_format.h"
#include "document/recording_data.h"
#include "document/settings_store.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/cp1252.h"
#include "recorder/recorder_protocol.h"
#include "recorder/recorder_search.h"
#include "views/application_session.h"
#include "win/window.h"

namespace {

// Returned by the interactive run only when the search finds no usable recorder; a cancelled
// dialog returns 1.
constexpr int kNoRecorder = 0;

// The request an automation word makes of the device search; nullopt for any other command.
std::optional<int> AutomationRequest(const CAutomationCommandLineInfo& info) {
  // An incomplete command gives nullopt, so RunNewRecordingProcedure falls back to the interactive
  // run.
  if (!info.IsCommandComplete()) return std::nullopt;
  if (info.IsNewRecording()) return recorder::kRequestAny;
  if (info.IsNewZK130OPTRecording()) return recorder::kRequestCard;
  if (info.IsNewZK130USBRecording()) return recorder::kRequestConverter;
  if (info.IsNewZK131USBRecording()) return recorder::kRequestZK131;
  return std::nullopt;
}

// The first max_chars characters as the record stores them (cp1252, one byte a character).
std::string CutAsRecorderStores(const std::string& text, size_t max_chars) {
  // The cut is made after conversion so that it counts characters: 21 times "ü" is 42 bytes in
  // UTF-8 but 21 here, and a limit of 20 drops just the last. Cutting the UTF-8 text could split a
  // character.
  std::string stored = platform::Utf8ToCp1252(text);
  if (stored.size() > max_chars) stored.resize(max_chars);
  return platform::Cp1252ToUtf8(stored);
}

bool IsRecorder(int kind) {
  return kind == TRecorderProtocol::kKindZK130 || kind == TRecorderProtocol::kKindZK133 ||
         kind == TRecorderProtocol::kKindZK131;
}

int ShowPrompt(CZK470Doc& doc, int kind) {
  TRecordingPromptDlg prompt(
      TRecordingPromptDlg::TemplateFor(kind, doc.GetSettings().Int(SettingKey::kUnits)),
      win::Windows().MainWindow());
  return prompt.DoModal();
}

void ShowProgrammingScreen(CZK470Doc& doc) {
  // Mode and sub-mode are set before the update, so views reacting to the hint find the new mode
  // in place.
  doc.SetDisplayMode(DisplayMode::kOnlineEcg);
  doc.SetDisplaySubMode(0);
  doc.UpdateAllViews(nullptr, hint::kDocumentChanged);
}

int RunInteractive(CZK470Doc& doc) {
  const int kind = recorder::FindRecorders(doc, -1, -1);
  if (!IsRecorder(kind)) return kNoRecorder;
  // The sheet offers address, phone and station only to a recorder that stores its address block.
  PatientSheetGlobals().recorder_accepts_address_block =
      kind == TRecorderProtocol::kKindZK131 && recorder::CurrentRecorder(doc).Has72HourCapability() ? 1 : 0;

  // The sheet gets copies. This function writes the document's own data only after the prompt
  // below is confirmed, so a cancel on the way returns before that.
  TPatientData patient = doc.GetPatientData();
  TRecordingData recording = doc.GetRecordingData();
  CPatientPropertySheet sheet(win::Windows().MainWindow(), 1, patient, recording, &doc);
  sheet.SetApplyButton(false);
  sheet.SetHelpButton(false);
  if (sheet.DoModal() != win::kIdOk) return 1;

  // Stays 0 for recorders that are not asked for a length.
  int length_hours = 0;
  if (kind == TRecorderProtocol::kKindZK131 && recorder::CurrentRecorder(doc).Has72HourCapability()) {
    TRecordingLengthDlg length(win::Windows().MainWindow());
    if (length.DoModal() != win::kIdOk) return 1;
    length_hours = length.RecordingHours();
  }
  doc.SetChannelCount(TRecorderProtocol::ChannelCount(kind));
  if (ShowPrompt(doc, kind) != win::kIdOk) return 1;

  win::Windows().BeginWaitCursor();
  // The pages are read after the modal loop has ended, so the sheet must still exist here. The
  // pacemaker value comes from the shared sheet globals, not from a page.
  TakePatientPage(sheet, doc.GetPatientData());
  doc.GetRecordingData() =
      TRecordingData(PatientSheetGlobals().recording_pacemaker, sheet.record_page->start_date,
                     sheet.record_page->start_time, length_hours);
  ShowProgrammingScreen(doc);
  win::Windows().EndWaitCursor();
  return 1;
}

void EndWith(int exit_code) {
  // The exit code is set first, so it is in place when automation ends.
  AutomationInfo().SetExitCode(exit_code);
  AutomationInfo().EndAutomation();
}

int RunAutomated(CZK470Doc& doc, int request) {
  const CAutomationCommandLineInfo& info = AutomationInfo();
  // Numbers the patient record cannot hold make the command line bad.
  const std::optional<int> sex = CAutomationCommandLineInfo::ParseIntParameter(info.GetParameter(4));
  const std::optional<double> height = CAutomationCommandLineInfo::ParseNumberParameter(info.GetParameter(5));
  const std::optional<double> weight = CAutomationCommandLineInfo::ParseNumberParameter(info.GetParameter(6));
  const std::optional<int> pacemaker = CAutomationCommandLineInfo::ParseIntParameter(info.GetParameter(7));
  // This tests whether parsing gave a value, not the value itself: a 0 is accepted. A bad number
  // ends the run before the document is touched.
  if (!sex || !height || !weight || !pacemaker) {
    EndWith(kExitCommandLineInvalid);
    return 1;
  }
  const TPatientData patient(CutAsRecorderStores(info.GetParameter(0), 20),
                             CutAsRecorderStores(info.GetParameter(1), 30),
                             CutAsRecorderStores(info.GetParameter(2), 20), "", "",
                             document::ToOleDateTime(CAutomationCommandLineInfo::ParseDate(
                                 CutAsRecorderStores(info.GetParameter(3), 20), doc.GetClock())),
                             "", "", "", {}, "", "", *sex, *height, *weight, *pacemaker != 0 ? 1 : 0);
  TRecordingData recording(doc.GetClock());
  // Any non-zero number counts as yes: 2 is stored as 1, here and in the patient record.
  recording.pacemaker_recording = *pacemaker != 0 ? 1 : 0;
  recording.programmed_length = 0;
  doc.GetPatientData() = patient;
  doc.GetRecordingData() = recording;

  // The request is shared state, so the earlier one is put back right after the search and later
  // searches are not narrowed by this run.
  const int previous_request = recorder::GetRequestedRecorder();
  recorder::SetRequestedRecorder(request);
  const int kind = recorder::FindRecorders(doc, -1, -1);
  recorder::SetRequestedRecorder(previous_request);
  recorder::CurrentRecorder(doc).SetKind(kind);

  // Starting as cancelled sends a failed search into the same failure branch as a refused prompt.
  int prompt = win::kIdCancel;
  if (IsRecorder(kind)) {
    if (kind == TRecorderProtocol::kKindZK131 && recorder::CurrentRecorder(doc).Has72HourCapability()) {
      TRecordingLengthDlg length(win::Windows().MainWindow());
      // Unlike in the interactive run, cancelling the length question does not stop here; the
      // programmed length stays 0 and the prompt follows.
      if (length.DoModal() == win::kIdOk) doc.GetRecordingData().programmed_length = length.RecordingHours();
    }
    doc.SetChannelCount(TRecorderProtocol::ChannelCount(kind));
    prompt = ShowPrompt(doc, kind);
  }
  if (doc.GetChannelCount() > 0 && prompt == win::kIdOk) {
    ShowProgrammingScreen(doc);
  } else {
    // Only failure ends automation here; after success it is still running when the function
    // returns.
    EndWith(kExitNoRecordingRead);
  }
  return 1;
}

}  // namespace

int RunNewRecordingProcedure(CZK470Doc& doc) {
  if (const std::optional<int> request = AutomationRequest(AutomationInfo()))
    return RunAutomated(doc, *request);
  return RunInteractive(doc);
}

namespace {

// Turns the document's answer into the result: 0 when refused, 1 when nothing is left to do,
// otherwise whatever the procedure returns.
int FinishNewRecording(CZK470Doc& doc, CZK470Doc::NewRecordingStep step) {
  switch (step) {
    case CZK470Doc::NewRecordingStep::kRefused:
      return 0;
    case CZK470Doc::NewRecordingStep::kDone:
      return 1;
    case CZK470Doc::NewRecordingStep::kReadOut:
      break;
  }
  return RunNewRecordingProcedure(doc);
}

}  // namespace

int StartNewRecording(CZK470Doc& doc, int ask_save) {
  // The save question is prepared before NewRecording, which is told by the same ask_save whether
  // to ask; with 0 the preparation is skipped.
  if (ask_save != 0) views::PrepareSaveQuestion(doc);
  return FinishNewRecording(doc, doc.NewRecording(ask_save));
}

int StartNewRecording(CZK470Doc& doc, int ask_save, const TPatientData& patient,
                      const TRecordingData& recording) {
  if (ask_save != 0) views::PrepareSaveQuestion(doc);
  return FinishNewRecording(doc, doc.NewRecording(ask_save, patient, recording));
}
