/*
 * Shows the progress of a recorder read-out while a worker thread does the transfer. OnInitDialog
 * starts the reader and then the worker; the worker calls back through the Ui methods, which carry
 * each call over to the user-interface thread. Questions and messages hold the worker until they
 * are answered, progress updates do not. Stopping is only a request to the reader, and the posted
 * kEndMessage is what joins the worker and closes the dialog.
 */
#include "recorder/dialogs/read_recorder_dlg.h"

#include <future>

#include "platform/resources.h"
#include "platform/worker.h"
#include "recorder/dialogs/recorder_search_dialogs.h"
#include "recorder/recorder_search.h"
#include "win/controls.h"
#include "win/dialog_template.h"
#include "win/messages.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

using win::ControlKind;
using win::DialogTemplate;

constexpr win::DialogRow kReadRecorder{TReadRecorderDlg::kTemplateId, "Read ZK-131 SD-Card",
                                       "SD-Karte des ZK-131 lesen", 200, 67};
constexpr win::ControlRow kReadRecorderControls[] = {
    {-1, ControlKind::kStatic, "Read ECG-data...", "EKG-Daten lesen...", 7, 7, 186, 8},
    {TReadRecorderDlg::kProgressId, ControlKind::kProgressBar, "", "", 7, 20, 186, 10},
    {-1, ControlKind::kStatic, "0%", "0%", 7, 33, 30, 8},
    {-1, ControlKind::kStatic, "100%", "100%", 163, 33, 30, 8, win::kSsRight},
    {TReadRecorderDlg::kCancelId, ControlKind::kPushButton, "Cancel", "Abbrechen", 75, 46, 50, 14},
};

// The program's own template: each language pack holds it in its language, which the program finds
// first while that language is chosen.
constexpr win::DialogEntry kOwnDialogs[] = {
    {kReadRecorder, kReadRecorderControls},
};

// These entries have one text without a German counterpart, and AddReadRecorderResources puts them
// into the program's own pack only.
constexpr platform::StringEntry kOwnStrings[] = {
    {TRecorderReader::kStrCardDriver, "VxD/sys error !\nPlease install the appropriate device driver !"},
};

constexpr platform::TextRow kReadRecorderDlgTexts[] = {
    {TRecorderReader::kStrBrokenOff,
     "The data transfer was interrupted !\nPlease check the connection to the Holter and try again.",
     "Die Datenübertragung wurde unterbrochen !\nBitte prüfen Sie die Verbindung zum Holter und versuchen "
     "Sie es erneut."},
    {TRecorderReader::kStrNoData, "No ECG data received from the Holter !",
     "Vom Holter wurden keine EKG-Daten empfangen !"},
    {TRecorderReader::kStrEmptyRecorder, "The Holter memory is empty !\nThere is no recording to read.",
     "Der Speicher des Holters ist leer !\nEs ist keine Aufzeichnung zum Auslesen vorhanden."},
};

}  // namespace

void AddReadRecorderResources(platform::ResourcePack& pack) {
  pack.AddTexts(kReadRecorderDlgTexts);
  win::Templates().Add(pack, kOwnDialogs);
  if (win::IsExePack(pack)) pack.AddStrings(kOwnStrings);
}

// Must run on the user-interface thread: ui_thread_ records the constructing thread, and
// OnUiThread decides by it whether to run a task directly. The reader gets this object as its Ui,
// so it must not be used beyond the dialog's life.
TReadRecorderDlg::TReadRecorderDlg(win::Window* parent, CZK470Doc& doc, TRecorderReader::DeviceSearch search)
    : win::Dialog(kTemplateId, parent),
      reader_(std::make_unique<TRecorderReader>(
          doc, static_cast<TRecorderReader::Ui&>(*this),
          search ? std::move(search) : [](CZK470Doc& d) { return recorder::FindRecorders(d, -1, -1); })),
      ui_thread_(std::this_thread::get_id()) {
  AddCommand(kCancelId, [this] { reader_->Cancel(); });
}

TReadRecorderDlg::~TReadRecorderDlg() {
  // The reader must outlive the worker that uses it.
  if (worker_) {
    // Cancel first, so that Join waits for a reader that was told to stop and not for the rest of
    // the transfer. After a normal end WindowProc has joined already; worker_ is still set then,
    // so Join is called a second time.
    reader_->Cancel();
    worker_->Join();
  }
}

bool TReadRecorderDlg::OnInitDialog() {
  const bool result = win::Dialog::OnInitDialog();
  // When the reader does not start, no worker is made: worker_ stays null, no kEndMessage comes,
  // and the dialog has to be ended here.
  if (!reader_->Start()) {
    EndDialog(kResultCancelled);
    return result;
  }
  // The completion callback gets a copy of the handle, so that it need not touch the dialog
  // object.
  const win::WindowHandle window = Handle();
  worker_ = std::make_unique<platform::WorkerThread>();
  worker_->Start([this](const platform::WorkerThread&) { reader_->Run(); },
                 [window](const platform::WorkerResult& outcome) {
                   // Always posted, so that the dialog never waits for ever; wparam 1 when Run threw.
                   platform::UiThreadQueue().PostMessage(window, kEndMessage, outcome.ok ? 0 : 1);
                 });
  return result;
}

// Neither handler passes the call on to win::Dialog: the dialog has to stay open while the worker
// may still use it and the reader.
void TReadRecorderDlg::OnOK() { reader_->Cancel(); }
void TReadRecorderDlg::OnCancel() { reader_->Cancel(); }

win::LResult TReadRecorderDlg::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (message == kEndMessage) {
    // The message is posted from the worker's completion callback, so the thread may still be
    // finishing. Joining first means the result is read, and the dialog ended, only when the
    // worker is done.
    if (worker_) worker_->Join();
    // Both conditions count: a Run that threw arrives with wparam 1 and ends as cancelled,
    // whatever Succeeded() says.
    EndDialog(reader_->Succeeded() && wparam == 0 ? kResultDone : kResultCancelled);
    return 0;
  }
  return win::Dialog::WindowProc(message, wparam, lparam);
}

void TReadRecorderDlg::OnUiThread(const std::function<void()>& task) {
  // Posting and waiting on this thread would block the one thread that could run the task. An
  // exception from the task reaches the caller on this path, but is swallowed on the posted one.
  if (std::this_thread::get_id() == ui_thread_) {
    task();
    return;
  }
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  // Capturing the caller's locals by reference works because this function does not return before
  // the task has run.
  platform::UiThreadQueue().PostTask([&task, &done] {
    try {
      task();
    } catch (...) {
      // The worker waits for this; it must always hear back.
    }
    // Outside the try block, so that it is reached after a failed task too.
    done.set_value();
  });
  finished.wait();
}

void TReadRecorderDlg::Beep() {
  OnUiThread([] { win::Windows().MessageBeep(); });
}

void TReadRecorderDlg::ShowMessage(const std::string& text) {
  OnUiThread(
      [&text] { win::CurrentPrompt().MessageBox(text, "ZK-470", win::kMbOk | win::kMbIconExclamation); });
}

bool TReadRecorderDlg::AskRetry() {
  // Stays false when the question throws on the user-interface thread, so a failed question counts
  // as no retry.
  bool retry = false;
  OnUiThread([this, &retry] { retry = GivenOrSearchDialogs(search_ui_)->AskRetryAfterCommError(); });
  return retry;
}

void TReadRecorderDlg::PostProgress(std::function<void(win::ProgressBar&)> change) {
  const win::WindowHandle window = Handle();
  // Not waited for: the bar only shows how far the transfer is.
  platform::UiThreadQueue().PostTask([window, change = std::move(change)] {
    // Looked up again when the task runs: the dialog may have been closed since the post, and the
    // update is then dropped.
    auto* dialog = dynamic_cast<TReadRecorderDlg*>(win::Windows().FromHandle(window));
    if (dialog == nullptr) return;
    if (auto* bar = dialog->Item<win::ProgressBar>(kProgressId)) change(*bar);
  });
}

void TReadRecorderDlg::SetProgressRange(int upper) {
  // Captured by value, since the change runs after this call has returned.
  PostProgress([upper](win::ProgressBar& bar) { bar.SetRange32(0, upper); });
}

void TReadRecorderDlg::SetProgressPos(int pos) {
  PostProgress([pos](win::ProgressBar& bar) { bar.SetPos(pos); });
}
