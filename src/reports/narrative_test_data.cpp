/*
 * Serves the one process-wide test set from the reports context and converts its multi-line texts
 * between the set's line breaks and those of edit fields.
 */
#include "reports/narrative_test_data.h"

#include "reports/reports_context.h"

NarrativeTestSet& NarrativeTestData() { return reports::Context().narrative_test_data; }

// Assigns in place, so references obtained from NarrativeTestData stay valid.
void ResetNarrativeTestData() { reports::Context().narrative_test_data = NarrativeTestSet{}; }

std::string ExpandLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    out += c;
    // Expects "\r" alone: a text already holding "\r\n" would come out with "\r\n\n".
    if (c == '\r') out += '\n';
  }
  return out;
}

std::string RemoveLineFeeds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\n') out += c;
  }
  return out;
}
