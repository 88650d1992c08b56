/*
 * Answers the questions of a run without waiting for anyone: a message box gets what
 * win::UnattendedAnswer picks for its style, and the file, folder and colour choosers return
 * nullopt, as if cancelled. Each method first hands its question and the answer to Log, which
 * writes one line to the borrowed stream, or nothing if that is null. PromptIsUnattended tells
 * other code whether such a prompt is the current one.
 */
#include "win/unattended_prompt.h"

#include <ostream>

#include "win/unattended_answer.h"

namespace {

std::string_view UnattendedAnswerName(int answer) {
  switch (answer) {
    case win::kIdOk:
      return "OK";
    case win::kIdCancel:
      return "Cancel";
    case win::kIdAbort:
      return "Abort";
    case win::kIdNo:
      return "No";
    default:
      return "?";
  }
}

// One line: line ends of the question become blanks.
std::string UnattendedOneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

}  // namespace

int UnattendedPrompt::MessageBox(std::string_view text, std::string_view caption, unsigned style) {
  const int answer = win::UnattendedAnswer(style);
  Log(caption, text, UnattendedAnswerName(answer));
  return answer;
}

std::optional<std::string> UnattendedPrompt::ChooseFile(const win::FileDialogRequest& request) {
  Log(request.title.empty() ? "file" : request.title, request.filter, "Cancel");
  return std::nullopt;
}

std::optional<std::string> UnattendedPrompt::ChooseFolder(std::string_view title, std::string_view initial) {
  Log(title, initial, "Cancel");
  return std::nullopt;
}

std::optional<uint32_t> UnattendedPrompt::ChooseColor(uint32_t) {
  Log("colour", "", "Cancel");
  return std::nullopt;
}

void UnattendedPrompt::Log(std::string_view caption, std::string_view text, std::string_view answer) {
  if (log_ == nullptr) return;
  *log_ << "zk470: " << UnattendedOneLine(caption) << ": " << UnattendedOneLine(text) << " -> " << answer
        << "\n";
  // Flushed per question, so a program reading the log sees each line at once.
  log_->flush();
}

// The cast is made on the address, so a prompt of another type gives nullptr; a reference cast
// would throw std::bad_cast.
bool PromptIsUnattended() { return dynamic_cast<UnattendedPrompt*>(&win::CurrentPrompt()) != nullptr; }
