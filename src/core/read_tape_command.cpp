/*
 * Turns the tape file in the document's data folder into a recording that can be opened. Control
 * runs from the wait dialog to the patient sheet, then to a free base name, the move of the tape
 * file and the writing of the records next to it. Each of these stages can end the read-in with an
 * empty path, and the command then does not reset the open document. The samples are moved before
 * the records are written, so a failed write has a move to undo.
 */
#include "core/read_tape_command.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/zk470_app.h"
#include "core/zk470_view.h"
#include "dialogs/auto_delete.h"
#include "dialogs/patient_property_sheet.h"
#include "dialogs/patient_sheet_flags.h"
#include "document/display_mode.h"
#include "document/event_list.h"
#include "document/file_version.h"
#include "document/patient_data.h"
#include "document/qrs_list.h"
#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/resources.h"
#include "platform/text_or_english.h"
#include "recorder/recording_naming.h"
#include "tools/dialogs/tape_wait_dlg.h"
#include "views/application_session.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

constexpr uint64_t kTapeFreeBytes = 60'000'000;
constexpr int kTapeNotMovedString = 33461;

// The first row needs its "%s" in both languages, because FillOne puts the path of the tape file
// there. The same table fills the resource packs and serves TapeText as the fallback.
constexpr platform::TextRow kReadTapeTexts[] = {
    {kTapeNotMovedString,
     "The tape data could not be moved to the new recording; no recording was made.\n"
     "The data stay in %s.",
     "Die Kassettendaten konnten nicht zur neuen Aufzeichnung verschoben werden; es wurde keine "
     "Aufzeichnung angelegt.\nDie Daten bleiben in %s."},
    {61060, "Can't open output file", "Die Ausgabedatei kann nicht geöffnet werden."},
    {61061, "No cassette inserted", "Keine Kassette eingelegt."},
    {61062, "Data overflow error (will return 10 if data overflow occurred)",
     "Datenüberlauf (Rückgabewert 10 bei einem Datenüberlauf)"},
    {61063, "File write error", "Fehler beim Schreiben der Datei."},
    {61064, "File seek error", "Fehler beim Positionieren in der Datei."},
    {61065, "File close error", "Fehler beim Schließen der Datei."},
    {61066, "Tape positioning error (can't find clear leader)",
     "Fehler beim Positionieren des Bandes (Vorspann nicht gefunden)"},
};

// The exit codes of the tape program that have a message, and the text of each.
constexpr std::pair<int, int> kTapeResultTexts[] = {{1, 61060},  {6, 61061},  {10, 61062}, {13, 61063},
                                                    {17, 61064}, {19, 61065}, {20, 61066}};

// The text of an id from the current resources, else its English text.
std::string TapeText(int id) { return platform::TextOrEnglish(id, kReadTapeTexts); }

void ShowStop(const std::string& text) {
  win::CurrentPrompt().MessageBox(text, win::Windows().AppTitle(), win::kMbOk | win::kMbIconStop);
}

// Replaces the first "%s" only and does not scan the inserted value, so a path that itself
// contains "%s" goes in unchanged. A text without the mark comes back as it was.
std::string FillOne(std::string text, const std::string& value) {
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

// Looks the code up in kTapeResultTexts: 13 finds id 61063, which in English reads "File write
// error". A code without a row gives nullopt, and ReadTapeRecording then stops without a message.
std::optional<std::string> TapeResultMessage(int result) {
  for (const auto& [code, id] : kTapeResultTexts)
    if (code == result) return TapeText(id);
  return std::nullopt;
}

// The times are fractions of a day on day 0: 7/24 is 07:00 and 22/24 is 22:00. This runs before
// the patient sheet, because AskNewRecordingPatientData replaces both values on OK.
void PrepareRecorderFileRecords(TRecordingData& recording) {
  recording.hrv_window_start = platform::OleDateTime{0, 7.0 / 24.0};
  recording.hrv_window_end = platform::OleDateTime{0, 22.0 / 24.0};
}

bool AskNewRecordingPatientData(CZK470Doc& doc, TPatientData& patient, TRecordingData& recording) {
  CPatientPropertySheet sheet(nullptr, 0, patient, recording, &doc);
  sheet.SetApplyButton(false);
  sheet.SetHelpButton(false);
  if (sheet.DoModal() != win::kIdOk) return false;

  // The copying below is reached only after OK. The pages are members of the sheet, so they must
  // be read before it goes out of scope.
  TakePatientPage(sheet, patient);
  patient.referring_address = sheet.narrative_page->referred_by_address;
  patient.referred_to_address = sheet.narrative_page->refer_to_address;
  patient.insurance_address = sheet.narrative_page->insurance_address;
  const auto options = sheet.narrative_page->Options();
  // std::copy checks no bounds, so letter_switches must hold at least as many elements as
  // Options() returns.
  std::copy(options.begin(), options.end(), patient.letter_switches.begin());

  recording.start_date = sheet.record_page->start_date;
  recording.start_time = sheet.record_page->start_time;
  // Unlike the neighbouring values, this one comes from the shared sheet globals and not from a
  // page of this sheet.
  recording.pacemaker_recording = PatientSheetGlobals().recording_pacemaker;
  recording.assignment_heading = sheet.assignment_page->assignment1;
  recording.assignment_text = sheet.assignment_page->assignment2;
  recording.medication = sheet.assignment_page->assignment3;
  recording.diagnosis = sheet.diagnosis_page->diagnosis;
  recording.hrv_window_start = sheet.hrv_time_page->hrv_window_start;
  recording.hrv_window_end = sheet.hrv_time_page->hrv_window_end;
  return true;
}

std::string ReadTapeRecording(CZK470Doc& doc) {
  // Only a warning: the command goes on either way.
  (void)doc.CheckFreeDiskSpace(kTapeFreeBytes);
  int result = 0;
  {
    // The block ends the dialog's lifetime before an error message or the patient sheet appears.
    TTapeWaitDlg wait(doc);
    result = wait.DoModal();
  }
  if (result != 0) {
    if (const std::optional<std::string> message = TapeResultMessage(result)) ShowStop(*message);
    return {};
  }

  TPatientData patient(doc.GetClock());
  TRecordingData recording(doc.GetClock());
  PrepareRecorderFileRecords(recording);
  const std::string tape_file = CZK470Doc::JoinPath(doc.GetDataDirectory(), "HOLTER.TAP");
  if (!AskNewRecordingPatientData(doc, patient, recording)) {
    std::error_code ec;
    // Leaving the sheet without OK discards the tape data. The error_code overload keeps a missing
    // or locked file from throwing, and the outcome is ignored.
    std::filesystem::remove(tape_file, ec);
    return {};
  }

  // Another recording of the patient and start minute keeps its files: this one is numbered.
  const std::string name =
      FreeRecordingBaseName(doc.GetDataDirectory(),
                            NewRecordingBaseName(patient.surname, patient.first_name,
                                                 recording.GetStartDateText(), recording.GetStartTimeText()));
  const std::string base = CZK470Doc::JoinPath(doc.GetDataDirectory(), name);
  // Without its samples the recording would open empty: the tape data stay where they are.
  if (name.empty() || !platform::MoveFile(tape_file, base + ".TAP", false)) {
    ShowStop(FillOne(platform::LoadString(kTapeNotMovedString), tape_file));
    return {};
  }
  TQRSList beats;
  TEventList events;
  platform::ArchiveWriter ar;
  const int32_t version = doc.GetHost().GetFileFormatVersion();
  // The order of these four calls is the layout of the file, so a reader has to take the parts in
  // the same order and with the same version. Beats and events are written as newly made lists,
  // since nothing has been added to them yet.
  patient.Serialize(ar, version);
  recording.Serialize(ar, version);
  beats.Serialize(ar, version);
  events.Serialize(ar, version);
  try {
    platform::WriteFileAtomic(base + ".QRS", ar.TakeBytes());
  } catch (const platform::IoError& error) {
    // The samples go back, so that the next read-in finds them.
    (void)platform::MoveFile(base + ".TAP", tape_file, false);
    ShowStop(error.what());
    return {};
  }
  return base + ".QRS";
}

void RunReadTapeCommand(CZK470View& view) {
  CZK470Doc& doc = *view.GetDocument();
  const std::string path = ReadTapeRecording(doc);
  // An empty path means that the read-in was stopped or failed. Any message has been shown by
  // then, so the command just ends.
  if (path.empty()) return;
  // Kept at the save question: the new recording waits in the data folder.
  views::PrepareSaveQuestion(doc);
  // If the reset is refused, the new recording is not opened, but its two files are already in the
  // data folder. Auto-delete runs after the reset and before the new recording is opened.
  if (!doc.ResetToUntitled()) return;
  RunAutoDelete(doc, win::Windows().MainWindow());
  if (CZK470App* app = App()) app->OpenDocumentFile(path);
}

bool IsReadTapeEnabled(const CZK470Doc& doc) { return doc.GetDisplayMode() != DisplayMode::kOnlineEcg; }

void AddReadTapeResources(platform::ResourcePack& pack) {
  AddTapeWaitResources(pack);
  pack.AddTexts(kReadTapeTexts);
}
