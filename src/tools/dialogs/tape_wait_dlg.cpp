/*
 * Runs the tape read-in on a worker thread while a modal dialog plays an animation, and returns
 * the outcome as the dialog's result. OnInitDialog starts the worker; its completion posts
 * kEndMessage, which WindowProc turns into EndDialog. Cancelling goes through the shared process_
 * object: the button sets stop, unless ended shows that it came too late. DoModal and the
 * destructor join the worker, because it works on the caller's document by reference.
 */
#include "tools/dialogs/tape_wait_dlg.h"

#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"
#include "win/window.h"

namespace {

using win::ControlKind;
using win::DialogTemplate;

constexpr win::DialogRow kTapeWait{TTapeWaitDlg::kTemplateId, "Read tape", "Kassette einlesen", 220, 90};
constexpr win::ControlRow kTapeWaitControls[] = {
    {TTapeWaitDlg::kAnimationId, ControlKind::kAnimation, "", "", 10, 8, 200, 30},
    {-1, ControlKind::kStatic, "Reading the tape. Please wait until the tape program has finished.",
     "Die Kassette wird gelesen. Bitte warten Sie, bis das Bandprogramm fertig ist.", 10, 44, 200, 20},
    {TTapeWaitDlg::kCancelId, ControlKind::kPushButton, "Cancel", "Abbrechen", 85, 68, 50, 14},
};

constexpr win::DialogEntry kTapeWaitDialogs[] = {
    {kTapeWait, kTapeWaitControls},
};

}  // namespace

TTapeWaitDlg::TTapeWaitDlg(CZK470Doc& doc) : TTapeWaitDlg(doc, nullptr) {}

TTapeWaitDlg::TTapeWaitDlg(CZK470Doc& doc, win::Window* parent)
    : win::Dialog(kTemplateId, parent), doc_(doc), process_(std::make_shared<TTapeProcess>()) {
  AddCommand(kCancelId, [this] { OnCancelButton(); });
}

TTapeWaitDlg::~TTapeWaitDlg() {
  if (worker_) {
    // Stop is set before the join, so that the wait does not last until the tape program finishes
    // by itself.
    process_->stop = true;
    worker_->Join();
  }
}

int TTapeWaitDlg::DoModal() {
  const int result = win::Dialog::DoModal();
  // After Cancel the worker has been told to stop; it kills the program before it ends.
  if (worker_) worker_->Join();
  return result;
}

void TTapeWaitDlg::DoDataExchange(win::DataExchange& dx) { win::DdxControl(dx, kAnimationId, animation_); }

bool TTapeWaitDlg::OnInitDialog() {
  win::Dialog::OnInitDialog();
  if (animation_.Open(kClip)) animation_.Play();
  if (win::Window* cancel = GetDlgItem(kCancelId)) cancel->EnableWindow(false);
  SetTimer(kCancelTimer, kCancelDelayMs);

  worker_ = std::make_unique<platform::WorkerThread>();
  const win::WindowHandle target = Handle();
  // Shared by both lambdas, so neither needs the dialog object; it holds kNotStarted until
  // ReadBraemarTape returns.
  auto result = std::make_shared<int>(tape::kNotStarted);
  worker_->Start([&doc = doc_, process = process_,
                  result](const platform::WorkerThread&) { *result = ReadBraemarTape(doc, *process); },
                 [target, result](const platform::WorkerResult& outcome) {
                   const int code = outcome.ok ? *result : tape::kNotStarted;
                   // Widening through intptr_t keeps the sign: a code of -1 travels as all one
                   // bits and WindowProc's reverse casts give -1 again.
                   platform::UiThreadQueue().PostMessage(
                       target, kEndMessage, static_cast<uintptr_t>(static_cast<intptr_t>(code)), 0);
                 });
  return true;
}

void TTapeWaitDlg::OnTimer(uintptr_t id) {
  if (id != kCancelTimer) return;
  if (win::Window* cancel = GetDlgItem(kCancelId)) cancel->EnableWindow(true);
  // A window timer repeats until killed; one tick is enough here.
  KillTimer(kCancelTimer);
}

void TTapeWaitDlg::OnCancelButton() {
  // Once the program has ended the conversion runs to its end: there is nothing left to kill.
  if (process_->ended) return;
  // Must precede the end of the dialog, since DoModal then blocks in Join until the worker has
  // seen the stop.
  process_->stop = true;
  EndDialog(kCancelled);
}

void TTapeWaitDlg::OnClose() { animation_.Close(); }

win::LResult TTapeWaitDlg::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (message == kEndMessage) {
    EndDialog(static_cast<int>(static_cast<intptr_t>(wparam)));
    return 0;
  }
  return win::Dialog::WindowProc(message, wparam, lparam);
}

void AddTapeWaitResources(platform::ResourcePack& pack) { win::Templates().Add(pack, kTapeWaitDialogs); }
