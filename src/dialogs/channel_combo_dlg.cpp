/*
 * Fills a combo box with the channel combinations that the channel count allows and turns the
 * chosen row back into a channel code. Initialisation picks a table, limits channel_code to what
 * that table holds and notes each row's code in codes_. OnOK looks the selected row up in codes_,
 * so it relies on that filling having run first.
 */
#include "dialogs/channel_combo_dlg.h"

#include <span>

#include "win/data_exchange.h"

namespace {

struct Entry {
  const char* text;
  int code;
};

constexpr Entry kOneChannel[] = {{"1", 0}};
constexpr Entry kTwoChannels[] = {{"1", 0}, {"2", 1}, {"1+2", 2}};
// Rows follow reading order, not code order: row 2 is "3" with code 3, row 3 is "1+2" with code 2.
// A row index can therefore not serve as the code.
constexpr Entry kThreeChannels[] = {{"1", 0},   {"2", 1},   {"3", 3},    {"1+2", 2},
                                    {"2+3", 4}, {"1+3", 5}, {"1+2+3", 6}};

}  // namespace

TChannelComboDlg::TChannelComboDlg(int code, int channel_count, bool allow_all, std::string caption)
    : win::Dialog(kTemplateId),
      channel_code(code),
      allow_all_(allow_all),
      channel_count_(channel_count),
      caption_(std::move(caption)) {}

TChannelComboDlg::TChannelComboDlg(win::Window* parent) : win::Dialog(kTemplateId, parent) {}

void TChannelComboDlg::DoDataExchange(win::DataExchange& dx) { win::DdxControl(dx, kComboId, combo_); }

bool TChannelComboDlg::OnInitDialog() {
  win::Dialog::OnInitDialog();
  SetWindowText(caption_);
  std::span<const Entry> entries = kTwoChannels;
  int highest = 2;
  if (channel_count_ <= 1) {
    // A one-channel recording has nothing to combine.
    entries = kOneChannel;
    highest = 0;
  } else if (channel_count_ >= 3) {
    // The entry for all three channels stands last, so taking the first six drops just that one
    // and leaves codes 0 to 5.
    entries = std::span<const Entry>(kThreeChannels).first(allow_all_ ? 7 : 6);
    highest = allow_all_ ? 6 : 5;
  }
  // A code from a wider recording falls back to the highest one listed: 4 with two channels
  // becomes 2 ("1+2"), and 6 without allow_all_ becomes 5 ("1+3").
  if (channel_code > highest) channel_code = highest;
  combo_.ResetContent();
  entry_count_ = 0;
  for (const Entry& entry : entries) {
    combo_.AddString(entry.text);
    codes_[static_cast<size_t>(entry_count_++)] = entry.code;
  }
  for (int i = 0; i < entry_count_; ++i) {
    if (codes_[static_cast<size_t>(i)] == channel_code) combo_.SetCurSel(i);
  }
  return true;
}

void TChannelComboDlg::OnOK() {
  const int selected = combo_.GetCurSel();
  // With no row selected, channel_code keeps the value that initialisation left.
  if (selected >= 0 && selected < entry_count_) channel_code = codes_[static_cast<size_t>(selected)];
  EndDialog(win::kIdOk);
}
