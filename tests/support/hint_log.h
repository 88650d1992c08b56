#pragma once

#include <vector>

#include "document/update_hints.h"

namespace testsupport {

// A view of the document that remembers every hint it is sent, and the marks of the last counts
// hint.
class HintLog : public document::DocumentView {
 public:
  void OnUpdate(document::DocumentView*, int hint, THintObject* object) override {
    hints.push_back(hint);
    if (auto* counts = dynamic_cast<TCountsHint*>(object)) marks = counts->marks;
  }
  std::vector<int> hints;
  TCountsHint::Table marks{};
};

}  // namespace testsupport
