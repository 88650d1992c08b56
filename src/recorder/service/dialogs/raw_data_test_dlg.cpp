/*
 * Runs the dialog that asks for the size of a test card image, and writes such an image. The
 * dialog's fields are loaded into its members by DoDataExchange, judged by Validate, and the
 * dialog closes with OK only once Validate returns an empty text. CreateRawTestImage works apart
 * from the dialog: it packs two fixed blocks and hands them to the image writer, which calls back
 * after each chunk so that the progress window moves and a cancel is noticed.
 */
#include "recorder/service/dialogs/raw_data_test_dlg.h"

#include <algorithm>
#include <string>

#include "common/progress_window.h"
#include "document/record_format.h"
#include "platform/io_error.h"
#include "recorder/raw/raw_image_writer.h"
#include "recorder/recorder_blocks.h"
#include "recorder/recorder_texts.h"
#include "recorder/service/service_resources.h"
#include "win/controls.h"
#include "win/data_exchange.h"
#include "win/prompt.h"

namespace {

platform::OleDateTime TestOleDate(int year, int month, int day, int hour = 0) {
  return document::ToOleDateTime(platform::LocalDateTime{year, month, day, hour, 0, 0, 0});
}

// Day number 0 with the hour as a fraction of a day: 7 gives about 0.2917, 22 about 0.9167.
platform::OleDateTime TestOleTime(int hour) { return {0, hour / 24.0}; }

// The path in place of the text's "%s"; a path is no format.
std::string FormatWithPath(std::string text, const std::filesystem::path& path) {
  // Only the first "%s" is replaced; a text without one comes back unchanged.
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path.string());
  return text;
}

}  // namespace

TRawDataTestDlg::TRawDataTestDlg(CZK470Doc& document, win::Window* parent)
    : win::Dialog(kTemplateId, parent), document_(document) {}

bool TRawDataTestDlg::OnInitDialog() {
  // Each opening starts from these values again, whatever the members held before.
  length = 32768;
  with_error = 0;
  error_position = 3;
  win::Dialog::OnInitDialog();
  for (const int id : {kLengthId, kErrorPositionId})
    if (auto* edit = Item<win::Edit>(id)) edit->SetLimitText(kMaxDigits);
  return true;
}

void TRawDataTestDlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxText(dx, kLengthId, length);
  win::DdxCheck(dx, kWithErrorId, with_error);
  win::DdxText(dx, kErrorPositionId, error_position);
}

// The length is judged first, so the position is compared only with a length already in range.
// Positions count from 0: a length of 512 allows 0 to 511. With the error switched off the
// position is not looked at.
std::string TRawDataTestDlg::Validate() const {
  if (length < kMinLength || length > kMaxLength)
    return recorder::RecorderText(recorder::texts::kTestLengthRange);
  if (with_error != 0 && (error_position < 0 || error_position >= length))
    return recorder::RecorderText(recorder::texts::kTestErrorPositionRange);
  return {};
}

void TRawDataTestDlg::OnOK() {
  // Validate reads the members, so the fields must be taken over first; if that fails the dialog
  // stays open.
  if (!UpdateData(true)) return;
  if (const std::string refused = Validate(); !refused.empty()) {
    win::CurrentPrompt().MessageBox(refused, "ZK-470", win::kMbOk | win::kMbIconExclamation);
    return;
  }
  EndDialog(win::kIdOk);
}

int CreateRawTestImage(const std::filesystem::path& target, uint32_t length, std::string& result_text) {
  TPatientBlockFields patient;
  patient.pat_nr = "134";
  patient.last_name = "TestLastName";
  patient.first_name = "TestPatNr";
  patient.date_of_birth = TestOleDate(1949, 4, 1);
  patient.age = 65;
  patient.race = 1;
  patient.sex = 1;
  patient.height = 201.0;
  patient.weight = 99.0;
  patient.pace_maker = 1;
  patient.pace_maker_act_date = TestOleDate(1961, 1, 1);
  TRecordingBlockFields recording;
  recording.recording_date = TestOleDate(2003, 2, 1);
  recording.recording_time = TestOleTime(7);
  recording.recording_type = 7;
  recording.dev_type = "ZK-131";
  recording.dev_version = "0.99b";
  recording.dev_serial = "123";
  recording.recording_pace_maker = 1;
  recording.recording_morning = TestOleTime(7);
  recording.recording_evening = TestOleTime(22);
  const TRecorderBlocks::Block patient_block = TRecorderBlocks::PackPatientBlock(patient);
  const TRecorderBlocks::Block recording_block = TRecorderBlocks::PackRecordingBlock(recording);

  CProgressWindow progress;
  progress.BeginModal(recorder::RecorderText(recorder::texts::kWriting), true);
  progress.SetText("%s", recorder::RecorderText(recorder::texts::kCreatingFiles).c_str());
  // The number of chunks is known only from the writer's first call, so the range is set there,
  // once.
  bool range_set = false;
  const auto chunk_done = [&](int done, int count) {
    if (!range_set) {
      progress.SetRange(0, count, 1);
      range_set = true;
    }
    progress.SetPos(done);
    // The write runs in this same call, so a press of Cancel is seen only if messages are pumped
    // before the flag is read. Returning false asks the writer to stop.
    progress.PumpMessages(true);
    return !progress.IsCancelled();
  };
  try {
    const recorder::TRawImageWriter writer(patient_block, recording_block);
    // A false return is reported as a cancel, an IoError as a write failure that names the target;
    // both give 0.
    if (!writer.WriteZeros(target, length, chunk_done)) {
      result_text = recorder::RecorderText(recorder::texts::kCancelled);
      return 0;
    }
  } catch (const platform::IoError&) {
    result_text = FormatWithPath(recorder::RecorderText(recorder::texts::kRawWriteError), target);
    return 0;
  }
  return 1;
}

bool TRawDataTestDlg::CreateDialogWindow(win::Window* parent, bool child) {
  // Must be a named object: it has to last until the base class has created the window, and a
  // temporary would end on this line.
  const ScopedLanguageTemplates language;
  return win::Dialog::CreateDialogWindow(parent, child);
}
