/*
 * Runs an archive copy on a worker thread behind a modal dialog with an animated picture, a
 * progress bar and Cancel. OnInitDialog builds the copier's services and starts the worker;
 * questions and progress steps travel to the user-interface thread as posted tasks, and cancelling
 * travels back through the flags in Shared. The worker's end posts kEndMessage, which closes the
 * dialog with its code. DoModal then joins the worker before it reads the outcome, from which
 * OutcomeText makes the user's message.
 */
#include "tools/dialogs/archive_copy_dlg.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <utility>

#include "document/document_strings.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "platform/worker.h"
#include "win/data_exchange.h"
#include "win/prompt.h"
#include "win/system_metrics.h"
#include "win/window.h"

// TFileCopyPicture

void TFileCopyPicture::NextFrame() {
  // Runs 0 to 7 and starts again at 0, the range the arc in OnPaint is built for.
  frame_ = (frame_ + 1) % kFrames;
  Invalidate(false);
}

void TFileCopyPicture::OnPaint(gfx::Canvas& canvas, const gfx::Rect& /*update*/) {
  const gfx::Rect client = GetClientRect();
  canvas.FillSolidRect(client, win::GetSysColor(win::SysColor::kBtnFace));
  const int height = client.Height();
  const int folder_w = std::max(height * 5 / 4, 8);
  const int folder_h = std::max(height * 3 / 4, 6);
  const int top = client.top + (height - folder_h) / 2;
  const gfx::Color folder = gfx::Rgb(232, 188, 72);
  const gfx::Color outline = gfx::Rgb(96, 72, 24);
  const gfx::Brush outline_brush{gfx::BrushStyle::kSolid, outline};
  const auto draw_folder = [&](int left) {
    const gfx::Rect tab{left, top - folder_h / 6, left + folder_w / 3, top + 1};
    const gfx::Rect body{left, top, left + folder_w, top + folder_h};
    canvas.FillSolidRect(tab, folder);
    canvas.FrameRect(tab, outline_brush);
    canvas.FillSolidRect(body, folder);
    canvas.FrameRect(body, outline_brush);
  };
  const int from = client.left + 4;
  const int to = client.right - 4 - folder_w;
  draw_folder(from);
  draw_folder(to);

  // The page flies from the left folder to the right one in an arc.
  const int page_w = std::max(folder_h / 2, 4);
  const int page_h = std::max(folder_h * 2 / 3, 5);
  const int start = from + folder_w;
  // Zero when the folders stand too close, so the page then only rises and falls instead of moving
  // backwards.
  const int travel = std::max(to - start - page_w, 0);
  const int x = start + travel * frame_ / (kFrames - 1);
  const int middle = kFrames - 1;
  // A parabola that is zero at the first and last frame. With height 40, frame 0 gives 10 * (49 -
  // 49) / 49 = 0 and frames 3 and 4 give 10 * 48 / 49 = 9 pixels. Multiplying before dividing
  // matters, as 48 / 49 alone would be 0 in integers.
  const int lift =
      height / 4 * (middle * middle - (2 * frame_ - middle) * (2 * frame_ - middle)) / (middle * middle);
  const int y = top + (folder_h - page_h) / 2 - lift;
  const gfx::Rect page{x, y, x + page_w, y + page_h};
  canvas.FillSolidRect(page, gfx::Rgb(255, 255, 255));
  canvas.FrameRect(page, gfx::Brush{gfx::BrushStyle::kSolid, gfx::Rgb(64, 64, 64)});
  for (int line = y + 3; line + 2 < page.bottom; line += 3)
    canvas.FillSolidRect({x + 2, line, page.right - 2, line + 1}, gfx::Rgb(128, 128, 128));
}

// TArchiveCopyDlg

struct TArchiveCopyDlg::Shared {
  std::atomic<bool> cancel{false};
  // The dialog is going away: no further question is shown, waiting answers give Cancel.
  std::atomic<bool> stop{false};
};

// The list behind paths must live until OnInitDialog has run, which copies it for the copier.
TArchiveCopyDlg::TArchiveCopyDlg(CZK470Doc& doc, int mode, const std::vector<std::string>* paths,
                                 win::Window* parent)
    : win::Dialog(kTemplateId, parent),
      doc_(doc),
      mode_(mode),
      paths_(paths),
      cancel_allowed_(mode != kArchiveCopyOpen),
      shared_(std::make_shared<Shared>()) {
  AddCommand(kCancelId, [this] { OnCancelButton(); });
}

// The worker is joined before the members go. The wait cursor is still on here only if the end
// message never arrived.
TArchiveCopyDlg::~TArchiveCopyDlg() {
  StopWorker();
  if (wait_cursor_) win::Windows().EndWaitCursor();
}

// Join blocks the user-interface thread, so a question the worker has posted could no longer be
// answered. Setting stop first lets the waiting worker give up with Cancel instead of both threads
// waiting for each other. A worker that has finished leaves the flags as they were, so
// CancelRequested still tells what the user did.
void TArchiveCopyDlg::StopWorker() {
  if (!worker_) return;
  if (!worker_->Finished()) {
    shared_->stop = true;
    shared_->cancel = true;
  }
  worker_->Join();
}

int TArchiveCopyDlg::DoModal() {
  const int result = win::Dialog::DoModal();
  // A loop that ended without the worker's message (a quit) stops the worker here.
  StopWorker();
  outcome_detail_.clear();
  const platform::WorkerResult ran = worker_ ? worker_->Result() : platform::WorkerResult{false, {}};
  if (result == 0) {
    outcome_ = ArchiveCopyOutcome::kCopied;
  } else if (copier_ == nullptr || !ran.ok) {
    outcome_ = ArchiveCopyOutcome::kCopyFailed;
    outcome_detail_ = ran.error;
  } else {
    outcome_ = copier_->Outcome();
    // Stopped before the worker could say how it ended.
    if (outcome_ == ArchiveCopyOutcome::kCopied) outcome_ = ArchiveCopyOutcome::kCancelled;
    if (outcome_ == ArchiveCopyOutcome::kCopyFailed) outcome_detail_ = copier_->LastError();
    if (outcome_ == ArchiveCopyOutcome::kNoSpace) outcome_detail_ = copier_->FullFolder();
  }
  return result == 0 ? 0 : -1;
}

std::string TArchiveCopyDlg::OutcomeText() const {
  switch (outcome_) {
    case ArchiveCopyOutcome::kCopied:
      return {};
    case ArchiveCopyOutcome::kNothingToCopy:
      return platform::LoadString(mode_ == kArchiveCopyOpen ? archive_ids::kNothingOpen
                                                            : archive_ids::kNothingChanged);
    case ArchiveCopyOutcome::kNoSpace:
      return document::FormatText(platform::LoadString(archive_ids::kNoSpaceLeft), outcome_detail_);
    case ArchiveCopyOutcome::kCopyFailed:
      return document::FormatText(platform::LoadString(archive_ids::kFileNotCopied), outcome_detail_);
    case ArchiveCopyOutcome::kCancelled:
      return platform::LoadString(archive_ids::kCancelled);
  }
  return {};
}

void TArchiveCopyDlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxControl(dx, kAnimationId, picture_);
  win::DdxControl(dx, kProgressId, progress_);
}

void TArchiveCopyDlg::OnCancelButton() {
  // Only raises the flag; the dialog stays open until the worker ends and posts its message.
  if (cancel_allowed_) shared_->cancel = true;
}

bool TArchiveCopyDlg::CancelRequested() const { return shared_->cancel.load(); }

bool TArchiveCopyDlg::OnInitDialog() {
  win::Dialog::OnInitDialog();
  if (!cancel_allowed_) {
    if (win::Window* cancel = GetDlgItem(kCancelId)) cancel->EnableWindow(false);
  }
  if (mode_ == kArchiveCopyBack) SetWindowText(platform::LoadString(archive_ids::kCopyBackTitle));
  SetTimer(kPictureTimer, kPictureTickMs);
  const size_t listed = paths_ != nullptr ? paths_->size() : 1;
  // Two steps per recording, so 3 recordings give a range of 0 to 6. The cap is applied before the
  // cast, so the value fits an int. The copier can replace the range through set_range.
  progress_.SetRange32(0, static_cast<int>(std::min<size_t>(2 * listed, 1 << 30)));
  progress_.SetStep(1);
  win::Windows().BeginWaitCursor();
  wait_cursor_ = true;

  TArchiveCopier::Services services;
  const std::shared_ptr<Shared> shared = shared_;
  // Called on the worker, which waits for the answer. The promise is shared because the worker may
  // stop waiting while the task is still queued. The task captures no pointer to the dialog, and
  // once stop is set it answers Cancel without making the call.
  services.on_ui = [shared](std::function<int()> call) {
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> future = answer->get_future();
    platform::UiThreadQueue().PostTask([shared, call = std::move(call), answer] {
      if (shared->stop) {
        answer->set_value(win::kIdCancel);
        return;
      }
      try {
        answer->set_value(call());
      } catch (...) {
        // Hands the exception to the worker, where future.get() throws it again, instead of
        // letting it escape into the message loop.
        answer->set_exception(std::current_exception());
      }
    });
    while (future.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
      if (shared->stop) return static_cast<int>(win::kIdCancel);
    }
    return future.get();
  };
  const win::WindowHandle bar = progress_.Handle();
  // The bar is looked up by handle when the task runs, not captured as a pointer, so a step that
  // finds no bar is dropped.
  services.step = [bar] {
    platform::UiThreadQueue().PostTask([bar] {
      if (auto* progress = dynamic_cast<win::ProgressBar*>(win::Window::FromHandle(bar))) progress->StepIt();
    });
  };
  services.set_range = [bar](int recordings) {
    platform::UiThreadQueue().PostTask([bar, recordings] {
      if (auto* progress = dynamic_cast<win::ProgressBar*>(win::Window::FromHandle(bar)))
        progress->SetRange32(0, 2 * recordings);
    });
  };
  // Points at the cancel flag but shares ownership of the whole Shared, so the flag lives as long
  // as the copier holds it.
  services.cancel = std::shared_ptr<const std::atomic<bool>>(shared_, &shared_->cancel);
  services.hooks = hooks_;

  auto copier = std::make_shared<TArchiveCopier>(
      doc_, mode_, paths_ != nullptr ? *paths_ : std::vector<std::string>{}, std::move(services));
  copier_ = copier;
  // Starts as failure and is owned by both callbacks, so neither needs the dialog object to pass
  // the code on.
  auto result = std::make_shared<int>(-1);
  worker_ = std::make_unique<platform::WorkerThread>();
  const win::WindowHandle target = Handle();
  worker_->Start([copier, result](const platform::WorkerThread&) { *result = copier->Run(); },
                 [target, result](const platform::WorkerResult& outcome) {
                   // The casts carry -1 through the unsigned message parameter; WindowProc
                   // reverses them.
                   const int code = outcome.ok ? *result : -1;
                   platform::UiThreadQueue().PostMessage(
                       target, kEndMessage, static_cast<uintptr_t>(static_cast<intptr_t>(code)), 0);
                 });
  return true;
}

void TArchiveCopyDlg::OnTimer(uintptr_t id) {
  if (id == kPictureTimer) picture_.NextFrame();
}

win::LResult TArchiveCopyDlg::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (message == kEndMessage) {
    KillTimer(kPictureTimer);
    picture_.Close();
    if (wait_cursor_) {
      win::Windows().EndWaitCursor();
      // Cleared so that the destructor does not end the wait cursor a second time.
      wait_cursor_ = false;
    }
    EndDialog(static_cast<int>(static_cast<intptr_t>(wparam)));
    return 0;
  }
  return win::Dialog::WindowProc(message, wparam, lparam);
}
