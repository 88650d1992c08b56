/*
 * Runs the modal service dialogs for the recorder and lends them the program's own list and error
 * dialogs through ServiceDialogUiImpl. RunRecorderServiceCommand prepares the document and the
 * resources, then picks the dialog by command. The raw data test goes on after its dialog to ask
 * for a file and write the image.
 */
#include "core/recorder_service_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "core/core_ids.h"
#include "core/core_resources.h"
#include "dialogs/comm_error_dlg.h"
#include "dialogs/items_dlg.h"
#include "document/display_mode.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/locale.h"
#include "platform/resources.h"
#include "recorder/service/dialogs/raw_data_test_dlg.h"
#include "recorder/service/dialogs/recorder_test_dlg.h"
#include "recorder/service/dialogs/usb_test_dlg.h"
#include "recorder/service/dialogs/zk131_test_dlg.h"
#include "recorder/service/service_dialog_ui.h"
#include "tools/run_family.h"
#include "win/prompt.h"

namespace {

// The service dialogs' questions through the program's list and communication-error dialogs.
class ServiceDialogUiImpl : public recorder::ServiceDialogUi {
 public:
  explicit ServiceDialogUiImpl(win::Window* parent) : parent_(parent) {}

  // TItemsDlg reports the chosen text, so the index is found by comparing: with items "A" and "B",
  // choosing "B" gives 1. Equal texts give the index of the first one. Anything but OK with a
  // selection gives nullopt.
  std::optional<int> ChooseItem(const std::string& title, const std::string& text,
                                const std::vector<std::string>& items) override {
    TItemsDlg dialog(nullptr, title, text, 1);
    dialog.input = items;
    dialog.SetParentWindow(parent_);
    if (dialog.DoModal() != win::kIdOk || dialog.end_reason != TItemsDlg::kSelected ||
        dialog.selected.empty())
      return std::nullopt;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == dialog.selected.back()) return static_cast<int>(i);
    return std::nullopt;
  }

  bool AskRetryAfterCommError() override { return TCommErrorDlg(parent_).DoModal() == 1; }

 private:
  // Not owned; the window must outlive this object.
  win::Window* parent_;
};

// The mode is set before the views are told, so that they update for the start screen.
void ReturnToStartScreen(CZK470Doc& document) {
  document.SetDisplayMode(DisplayMode::kNone);
  document.UpdateAllViews(nullptr, hint::kDocumentChanged);
}

void RunRawDataTest(CZK470Doc& document, win::Window* parent) {
  TRawDataTestDlg dialog(document, parent);
  if (dialog.DoModal() != win::kIdOk) return;
  win::FileDialogRequest request;
  request.open = false;
  request.file_name = "ZK131ECG";
  request.filter = CoreText(core_ids::kIdsRawFileFilter);
  request.default_extension = "RAW";
  const std::optional<std::string> path = win::CurrentPrompt().ChooseFile(request);
  if (!path) return;
  std::string result;
  // A return of 1 means success; for any other value the text left in result is shown instead of
  // the finished message.
  const int done = CreateRawTestImage(*path, static_cast<uint32_t>(dialog.length), result);
  win::CurrentPrompt().MessageBox(done == 1 ? CoreText(core_ids::kIdsFinished) : result, "ZK-470",
                                  win::kMbOk);
}

}  // namespace

void RunRecorderServiceCommand(int command, CZK470Doc& document, win::Window* parent) {
  // The test image closes the recording first, while the language's texts still serve its
  // save question.
  if (command == kCmdRawDataTest && !tools::ResetDocument(document)) return;
  // Stays active until the function returns, so the dialogs and the closing message box of the raw
  // data test load their texts from the program's own pack.
  const platform::ScopedExeResources own_resources;
  // One locale object is made at the first call and shared by later ones.
  static const platform::SystemLocale locale;
  ServiceDialogUiImpl ui(parent);
  switch (command) {
    case kCmdRecorderTest: {
      ReturnToStartScreen(document);
      TRecorderTestDlg dialog(document, ui, locale, parent);
      dialog.DoModal();
      return;
    }
    case kCmdZK131Test: {
      ReturnToStartScreen(document);
      TZK131TestDlg dialog(document, ui, locale, parent);
      dialog.DoModal();
      return;
    }
    case kCmdUsbTest: {
      TUSBTestDlg dialog(document, ui, locale, parent);
      dialog.DoModal();
      return;
    }
    case kCmdRawDataTest:
      RunRawDataTest(document, parent);
      return;
    default:
      return;
  }
}
