#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/worker.h"
#include "tools/archive_copy.h"
#include "win/controls.h"
#include "win/dialog.h"

class CZK470Doc;

// The file-copy picture of the archive copy dialog: a page that travels from one folder to the
// other, one frame per timer tick while the copy runs. Drawn by the program itself.
class TFileCopyPicture : public win::Animation {
 public:
  static constexpr int kFrames = 8;
  bool IsOwnerDrawn() const override { return true; }
  void NextFrame();
  int Frame() const { return frame_; }

 protected:
  void OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) override;

 private:
  int frame_ = 0;
};

// The modal dialog of one archive copy: the picture, the progress bar and Cancel (1210, disabled
// in mode 0). Its worker runs a TArchiveCopier and posts 1257 with the result, which ends the
// dialog with it. Enter, Esc and closing the window do nothing. User-interface thread only.
class TArchiveCopyDlg : public win::Dialog {
 public:
  static constexpr int kTemplateId = 30727;
  static constexpr int kAnimationId = 1206;
  static constexpr int kCancelId = 1210;
  static constexpr int kProgressId = 1211;
  static constexpr uint32_t kEndMessage = 1257;
  static constexpr uintptr_t kPictureTimer = 1;
  static constexpr int kPictureTickMs = 150;

  // paths: the chosen recordings (modes 2 and 3), not owned; null in modes 0 and 1.
  TArchiveCopyDlg(CZK470Doc& doc, int mode, const std::vector<std::string>* paths,
                  win::Window* parent = nullptr);
  ~TArchiveCopyDlg() override;

  // The worker's result: 0 or -1.
  int DoModal() override;
  // After DoModal: how the run ended, and what the user is told when it did not go through.
  ArchiveCopyOutcome Outcome() const { return outcome_; }
  std::string OutcomeText() const;
  void SetHooks(ArchiveCopyHooks hooks) { hooks_ = std::move(hooks); }

  // Button 1210.
  void OnCancelButton();
  bool CancelRequested() const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(win::DataExchange& dx) override;
  void OnOK() override {}
  void OnCancel() override {}
  void OnTimer(uintptr_t id) override;
  win::LResult WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) override;

 private:
  struct Shared;
  void StopWorker();

  CZK470Doc& doc_;
  int mode_;
  const std::vector<std::string>* paths_;
  bool cancel_allowed_;
  TFileCopyPicture picture_;
  win::ProgressBar progress_;
  ArchiveCopyHooks hooks_;
  // Shared with the worker, which outlives the window until it is joined.
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<platform::WorkerThread> worker_;
  std::shared_ptr<TArchiveCopier> copier_;
  ArchiveCopyOutcome outcome_ = ArchiveCopyOutcome::kCopied;
  // What failed (a kCopyFailed), or the folder that was full (kNoSpace).
  std::string outcome_detail_;
  bool wait_cursor_ = false;
};
