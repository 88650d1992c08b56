#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/locale.h"
#include "reports/narrative_test_data.h"

namespace reports {

// The process-wide state of the printing side: how many pages are being recorded for a PDF right
// now, whether the printer in use prints in two colours, whether a report PDF is being made, the
// narrative letters' test set with whether the last letter used it, the locale of printed pages (not
// owned; nullptr for the program's language), and the private folder the
// letters are written to. The counter and the two switches are atomic: the PDF export's worker
// raises and lowers them while any thread may read them. The folder is guarded by its mutex, as
// letters are made on the export's worker too. The rest is for the thread that makes the letters.
struct ReportsContext {
  // The state of a fresh start. The letters' folder stays: letters still in it take it along when
  // the last of them is deleted, and a folder forgotten here would be left on the disk.
  void Reset();

  std::atomic<int> emf_recordings{0};
  std::atomic<bool> monochrome{false};
  std::atomic<bool> pdf_export{false};
  NarrativeTestSet narrative_test_data;
  bool narrative_test_data_on = false;
  const platform::Locale* print_locale = nullptr;
  std::mutex letter_folder_mutex;
  std::optional<std::filesystem::path> letter_folder;  // guarded by letter_folder_mutex
};

ReportsContext& Context();

}  // namespace reports

// True while a page is being recorded for the PDF export: the print code then writes page markers
// instead of drawing grids, and treats the device as a colour device.
bool IsEmfRecording();
void BeginEmfRecording();
void EndEmfRecording();

// Set by the print composer when the device prints in two colours and no PDF is being written.
bool IsMonochromePrinting();
void SetMonochromePrinting(bool monochrome);
