/*
 * Picks the Prompt that questions to the user go to, and implements ScriptedPrompt, which answers
 * from queues without showing anything. Each scripted call first logs what was asked, then takes
 * the next queued answer of its kind, or a default when the queue is empty.
 */
#include "win/prompt.h"

#include "platform/worker.h"
#include "win/unattended_answer.h"
#include "win/win_context.h"

namespace win {
namespace {

// Takes the front entry, or the fallback when the queue is empty. In queues of optionals, a queued
// nullopt is an answer too and uses up its turn.
template <typename T>
T PopOr(std::deque<T>& queue, T fallback) {
  if (queue.empty()) return fallback;
  T value = std::move(queue.front());
  queue.pop_front();
  return value;
}

int DefaultAnswer(unsigned style) {
  // The low four bits of the style select the button set; icon and other bits are masked off. The
  // answers here go ahead (Yes, Retry, OK), whereas UnattendedAnswer declines where it can.
  switch (style & 0xF) {
    case kMbYesNo:
    case kMbYesNoCancel:
      return kIdYes;
    case kMbRetryCancel:
    case kMbAbortRetryIgnore:
      return kIdRetry;
    default:
      return kIdOk;
  }
}

}  // namespace

std::optional<std::vector<std::string>> Prompt::ChooseFiles(const FileDialogRequest& request) {
  // Falls back on the single-file dialog, so the list holds exactly one name, and nullopt is
  // passed on.
  std::optional<std::string> one = ChooseFile(request);
  if (!one) return std::nullopt;
  return std::vector<std::string>{std::move(*one)};
}

Prompt& CurrentPrompt() {
  // A prompt in the thread's own slot comes before the context's, so SetPrompt has no effect on a
  // thread that has one.
  if (void* own = platform::ThreadSlotValue(platform::ThreadSlot::kPrompt)) return *static_cast<Prompt*>(own);
  WinContext& context = Context();
  return context.prompt ? *context.prompt : context.fallback_prompt;
}

// nullptr brings back the context's fallback prompt.
void SetPrompt(Prompt* prompt) { Context().prompt = prompt; }

int UnattendedAnswer(unsigned style) {
  switch (style & 0xF) {
    case kMbOkCancel:
    case kMbRetryCancel:
      return kIdCancel;
    case kMbAbortRetryIgnore:
      return kIdAbort;
    case kMbYesNo:
    case kMbYesNoCancel:
      return kIdNo;
    // A box with only an OK button leaves nothing to decline.
    default:
      return kIdOk;
  }
}

int ScriptedPrompt::MessageBox(std::string_view text, std::string_view caption, unsigned style) {
  log_.push_back({"message", std::string(text), std::string(caption), style});
  return PopOr(answers_, DefaultAnswer(style));
}

std::optional<std::string> ScriptedPrompt::ChooseFile(const FileDialogRequest& request) {
  // The last field tells an open dialog (1) from any other (0).
  log_.push_back({"file", request.file_name, request.title, request.open ? 1u : 0u});
  return PopOr<std::optional<std::string>>(files_, std::nullopt);
}

std::optional<std::string> ScriptedPrompt::ChooseFolder(std::string_view title, std::string_view initial) {
  log_.push_back({"folder", std::string(initial), std::string(title), 0});
  return PopOr<std::optional<std::string>>(folders_, std::nullopt);
}

std::optional<uint32_t> ScriptedPrompt::ChooseColor(uint32_t initial) {
  log_.push_back({"color", std::to_string(initial), "", 0});
  return PopOr<std::optional<uint32_t>>(colors_, std::nullopt);
}

std::optional<std::vector<std::string>> ScriptedPrompt::ChooseFiles(const FileDialogRequest& request) {
  log_.push_back({"files", request.file_name, request.title, 1});
  // Has a queue of its own, so answers queued for ChooseFile are not used here.
  return PopOr<std::optional<std::vector<std::string>>>(file_lists_, std::nullopt);
}

bool ScriptedPrompt::OpenExternal(std::string_view target) {
  log_.push_back({"open", std::string(target), "", 0});
  // Nothing is opened; the preset result is returned each time and not used up.
  return open_result_;
}

}  // namespace win
