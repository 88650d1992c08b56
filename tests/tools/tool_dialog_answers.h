#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/dialogs/text_view_dlg.h"
#include "common/utility_resources.h"
#include "platform/resources.h"
#include "tools/dialogs/recording_select_dlg.h"
#include "tools/run_family.h"
#include "win/window.h"

namespace toolstest {

// Answers the tool commands' modal picker and result list as a user would: the picker ticks the
// listed files that `pick` names and ends with OK, or with Cancel when pick.ok is false; the
// result list is read and closed. Every other modal window goes to the handler given to Install.
class ToolDialogAnswers {
 public:
  struct Shown {
    std::string caption;
    std::vector<std::string> lines;
    bool auto_scroll = false;
  };

  // Also puts the two dialogs' templates into the program's pack.
  void Install(std::function<bool(win::Window*)> others = nullptr) {
    AddRecordingSelectResources(platform::Resources().ExePack());
    AddUtilityResources(platform::Resources().ExePack());
    win::Windows().SetModalIdleHandler([this, others = std::move(others)](win::Window* modal) {
      if (auto* picker = dynamic_cast<TRecordingSelectDlg*>(modal)) {
        AnswerPicker(*picker);
        return true;
      }
      if (auto* results = dynamic_cast<TTextViewDlg*>(modal)) {
        last = {results->GetWindowText(), results->Lines(), results->LogEdit().AutoScroll()};
        shown.push_back(last);
        results->EndDialog(win::kIdOk);
        return true;
      }
      return others ? others(modal) : false;
    });
  }

  tools::PickResult pick;
  // Runs while the picker is open with its ticks set, before it ends.
  std::function<void()> while_picking;

  std::string picker_title;
  std::string picker_folder;
  int picker_kind = -1;
  std::vector<Shown> shown;
  Shown last;

 private:
  // The picker lists a file under its name without extension and status code ("00012 V----.QRS"
  // as "00012"); a CMP path comes without its extension.
  static bool Names(const std::string& listed, const std::string& path) {
    const std::string stem = std::filesystem::path(path).stem().string();
    const std::string file = std::filesystem::path(path).filename().string();
    if (listed == file || listed == stem) return true;
    return stem.size() == listed.size() + 5 && stem.starts_with(listed) && stem.back() == '-';
  }

  void AnswerPicker(TRecordingSelectDlg& picker) {
    picker_title = picker.GetWindowText();
    picker_folder = picker.Folder();
    picker_kind = picker.Kind();
    TPickListCtrl& list = picker.List();
    for (int item = 0; item < list.GetItemCount(); ++item) {
      bool wanted = false;
      for (const std::string& path : pick.paths) wanted = wanted || Names(list.GetItemText(item, 0), path);
      list.SetCheck(item, wanted);
    }
    if (while_picking) while_picking();
    picker.SendMessage(win::kWmCommand, pick.ok ? win::kIdOk : win::kIdCancel, 0);
  }
};

}  // namespace toolstest
