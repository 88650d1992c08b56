/*
 * Hands out the callbacks that the view's commands use, finds out whether mail can be sent and
 * words the end of an archive copy. The callbacks and the mail answer are kept in the core
 * context, so this code has no state of its own.
 */
#include "core/view_services.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/core_context.h"
#include "platform/resources.h"
#include "win/prompt.h"

namespace {

ViewServices& Services() { return core::Context().view_services; }

// Empty means not looked for yet, which differs from false, looked for and not found.
std::optional<bool>& MailProgramFound() { return core::Context().mail_program_found; }

bool FindOnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest = path;
  while (true) {
    // With "/usr/bin:/bin" the first round takes "/usr/bin"; the second finds no colon and takes
    // the whole rest.
    const size_t colon = rest.find(':');
    std::string folder(rest.substr(0, colon));
    // An empty entry is the working folder, as the shell reads it.
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + std::string(program);
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    // Must come before remove_prefix: npos + 1 wraps to 0, so the last entry would be tried
    // forever.
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace

void InstallViewServices(ViewServices services) { Services() = std::move(services); }

const ViewServices& GetViewServices() { return Services(); }

bool IsMailProgramAvailable() {
  std::optional<bool>& found = MailProgramFound();
  if (!found) found = FindOnPath("xdg-email");
  return *found;
}

std::string ArchiveCopyFailedText(std::string lead, const std::string& why) {
  if (!why.empty()) lead += "\n\n" + why;
  return lead;
}

void SayArchiveCopyEnd(const ArchiveCopyResult& copied, int lead_id, std::string_view caption) {
  // Here why is the whole message, and the lead line is not loaded.
  if (copied.nothing_to_copy) {
    win::CurrentPrompt().MessageBox(copied.why, caption, win::kMbOk | win::kMbIconInformation);
    return;
  }
  win::CurrentPrompt().MessageBox(ArchiveCopyFailedText(platform::LoadString(lead_id), copied.why), caption,
                                  win::kMbOk | win::kMbIconExclamation);
}
