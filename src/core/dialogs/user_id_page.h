#pragma once

#include <string>

#include "win/property_sheet.h"

// The page of the user-id sheet: the user id text (at most 40 characters). The caller stores the
// text back after OK.
class TUserIDPage : public win::PropertyPage {
 public:
  static constexpr int kTemplateId = 223;
  static constexpr int kTextId = 1185;
  static constexpr int kMaxChars = 40;

  explicit TUserIDPage(std::string user_id);
  std::string user_id;

 protected:
  void DoDataExchange(win::DataExchange& dx) override;
};
