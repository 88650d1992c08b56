#pragma once

#include <string>

#include "win/property_sheet.h"

// A page of the recording's comments text, of the same kind as the diagnosis page; no sheet of the
// program shows it. User-interface thread only.
class TCommentsPage : public win::PropertyPage {
 public:
  static constexpr int kTemplateId = 203;
  static constexpr int kTextId = 1170;
  static constexpr int kMaxChars = 1000;

  TCommentsPage() : TCommentsPage(std::string()) {}
  explicit TCommentsPage(std::string text);

  std::string comments;

 protected:
  void DoDataExchange(win::DataExchange& dx) override;
};
