#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/file_system.h"

namespace recordertest {

// While it lives, the first regular work file in folder whose name begins with prefix is swapped
// for a symbolic link to link_target at the next file step, the seam that runs just before each
// work file is opened or written.
class WorkFileLinkSwap {
 public:
  WorkFileLinkSwap(std::filesystem::path folder, std::string prefix, std::filesystem::path link_target) {
    State() = {std::move(folder), std::move(prefix), std::move(link_target), false};
    platform::SetFileStepHook(&Swap);
  }
  ~WorkFileLinkSwap() { platform::SetFileStepHook(nullptr); }
  WorkFileLinkSwap(const WorkFileLinkSwap&) = delete;
  WorkFileLinkSwap& operator=(const WorkFileLinkSwap&) = delete;

  bool Swapped() const { return State().swapped; }

 private:
  struct Plan {
    std::filesystem::path folder;
    std::string prefix;
    std::filesystem::path link_target;
    bool swapped = false;
  };
  static Plan& State() {
    static Plan plan;
    return plan;
  }
  static void Swap() {
    Plan& plan = State();
    if (plan.swapped) return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(plan.folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with(plan.prefix) || !std::filesystem::is_regular_file(entry.symlink_status()))
        continue;
      std::filesystem::remove(entry.path());
      std::filesystem::create_symlink(plan.link_target, entry.path());
      plan.swapped = true;
      return;
    }
  }
};

}  // namespace recordertest
