#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "win/controls.h"
#include "win/dialog.h"
#include "win/grid_ctrl.h"
#include "win/messages.h"
#include "win/property_sheet.h"

class CZK470Doc;
class SettingsStore;
namespace platform {
class Locale;
class ProfileStore;
class ResourcePack;
}  // namespace platform

// The episode table: a grid whose header cells carry the dialog's six buttons (two channel radios,
// four jump buttons) and whose texts stand one blank in from the cell's edge.
class CSTEpisodeGrid : public win::GridCtrl {
 public:
  void SetCellText(int row, int column, const std::string& text) { SetItemText(row, column, " " + text); }
  std::array<std::unique_ptr<win::Button>, 6> buttons;
};

// Beside the ST screen: the ST episode of one ST channel that holds the main strip's position
// (onset, deepest point, end, duration), and buttons that move the current position to its
// points. Modeless; Enter and Esc do not close it. Its screen rectangle survives in the profile.
// User-interface thread only.
class TSTEpisodeDlg : public win::Dialog {
 public:
  static constexpr int kTemplateId = 243;
  static constexpr int kGridId = 1197;
  static constexpr int kChannel0Id = 1325;
  static constexpr int kChannel1Id = 1326;
  static constexpr int kOnsetId = 1231;
  static constexpr int kDeepestId = 1230;
  static constexpr int kEndId = 1232;
  static constexpr int kDurationId = 1233;
  static constexpr int kFirstString = 23000;  // 23000..23007: the header texts
  static constexpr int kTimerId = 1;
  static constexpr int kTimerMs = 1000;
  // Shows the episode at lparam (ms, -1 none); the ST trend sends it after each strip rebuild.
  static constexpr uint32_t kMsgShowEpisodeAt = 1024;
  // Sent by Esc to the window the table floats beside (the ST trend, in whose numbers it is):
  // the keys go back to it.
  static constexpr uint32_t kMsgKeysBack = win::kWmUser + 701;

  // profile: where the placement is kept (nullptr keeps none); locale: the time-of-day format
  // (nullptr: the program language's).
  TSTEpisodeDlg(win::Window* parent, CZK470Doc* document, platform::ProfileStore* profile = nullptr,
                const platform::Locale* locale = nullptr);
  explicit TSTEpisodeDlg(win::Window* parent);
  ~TSTEpisodeDlg() override;

  // Creates the modeless window over parent.
  bool Open(win::Window* parent);

  // Moves the table off its parent, the ST trend, whose curves and legend (its boxes switch the
  // curves) stay in sight: below it, or above where below has no room on the screen.
  void KeepClearOfTrend();
  // The screen rectangles the table must leave in sight (the trend with its legend, the strip's
  // beats and RR numbers) and the place it takes otherwise (home, the table standing in its top
  // right corner): a place that overlaps one of keep moves to home; one that is clear stays, and
  // so does one the user chose by keys.
  void KeepClear(std::vector<gfx::Rect> keep, const gfx::Rect& home);
  // The keys move the table: the arrows by kKeyStep pixels (with Ctrl by one), within the
  // screen; Return keeps the place, Esc puts the table back. Any other key keeps the place and
  // does what it does.
  void BeginKeyMove();
  bool MovingByKeys() const { return moving_; }
  // Whether the user placed the table by keys; a table made with KeepPlace keeps its saved place.
  bool PlacedByUser() const { return placed_by_user_; }
  void KeepPlace() { placed_by_user_ = true; }
  static constexpr int kKeyStep = 10;
  // ms -1 does nothing.
  void ShowEpisodeAt(int32_t ms);
  void ClearTable();
  std::string FormatTimeOfDay(int32_t seconds) const;
  static std::string FormatDuration(int32_t seconds);

  int SelectedChannel() const { return selected_; }
  // From the table this one replaces: its channel (where it can be chosen here) and the id of the
  // control that held its keys (0 none), which takes them when the table gets the keys.
  void TakeOver(int channel, int control_id);
  int ShownEpisode() const { return shown_; }
  CSTEpisodeGrid& Grid() { return grid_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  void OnTimer(uintptr_t id) override;
  void OnDestroy() override;
  // The keys given to the table (F6, Ctrl+Tab) go to its chosen channel's button.
  void OnSetFocus(win::Window* old_focus) override;
  // F6 and Ctrl+Tab go on to the screen's windows, as they do from them; the menu bar's keys
  // (Alt, Alt with a letter the table does not take, F10) reach the main window's menu, and Esc
  // gives the keys back to the window the table floats beside.
  bool PreTranslateMessage(uint32_t message, win::WParam wparam, win::LParam lparam) override;
  // Answers kMsgShowEpisodeAt.
  win::LResult WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) override;

 private:
  void SelectChannel(int index);
  // An arrow on a channel button chooses the other channel; whether the key was taken.
  bool StepChannel(int key);
  void JumpTo(int point);
  void FocusSelectedRadio();
  // As tall as the grid's rows, no taller.
  void FitToRows();
  void PlaceWindow();
  // Answers a key while the table moves by keys; whether it took the key.
  bool MoveByKey(int key);
  // keep: the place stays, else the table goes back; the keys go back to what held them.
  void EndKeyMove(bool keep);
  // place, or home's lower left corner where place covers a rectangle of keep_.
  gfx::Rect ClearPlace(const gfx::Rect& place) const;
  int32_t StripThirdMs() const;

  CSTEpisodeGrid grid_;
  int selected_ = 0;
  CZK470Doc* document_ = nullptr;
  platform::ProfileStore* profile_ = nullptr;
  const platform::Locale* locale_ = nullptr;
  int shown_ = -1;
  uintptr_t timer_ = 0;
  std::vector<gfx::Rect> keep_;
  gfx::Rect home_{};
  // Set once the keys came to the table on purpose: its first timer leaves them there.
  bool keys_given_ = false;
  int keys_at_ = 0;
  bool moving_ = false;
  gfx::Rect place_before_move_{};
  win::WindowHandle keys_before_move_{};
  bool placed_by_user_ = false;
};

// The readout of the ST trend caliper: ST level and slope of ST channel index 0 and 1. Made
// modeless at once with empty texts; its owner sets the members and exchanges them.
class TSTValuesDlg : public win::Dialog {
 public:
  static constexpr int kTemplateId = 270;
  static constexpr int kLevel0Id = 1234;
  static constexpr int kSlope0Id = 1236;
  static constexpr int kLevel1Id = 1235;
  static constexpr int kSlope1Id = 1237;
  static constexpr int kLevel0LabelId = 1246;
  static constexpr int kLevel1LabelId = 1247;
  static constexpr int kSlope0LabelId = 1248;
  static constexpr int kSlope1LabelId = 1249;

  // document: whose ST switches grey the rows of channels not analysed (nullptr greys none).
  explicit TSTValuesDlg(win::Window* parent, const CZK470Doc* document = nullptr);

  std::string level0;
  std::string slope0;
  std::string level1;
  std::string slope1;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(win::DataExchange& dx) override;

 private:
  const CZK470Doc* document_ = nullptr;
};

// The ST page of the analysis options sheet: per recorder channel the ST switch and depression
// limit, and the ST measuring point. Only the analysed channels can be changed.
class TSTOptionsDlg : public win::PropertyPage {
 public:
  static constexpr int kTemplateId = 237;
  static constexpr int kPointId = 1196;
  static constexpr std::array<int, 3> kSwitchIds = {1193, 1195, 1198};
  static constexpr std::array<int, 3> kLimitIds = {1194, 1197, 1199};
  static constexpr int kLimitChoices = 5;
  static constexpr int kPointChoices = 10;

  TSTOptionsDlg();
  explicit TSTOptionsDlg(const CZK470Doc& document);

  // The seven members into the settings (the sheet does it when it closes with OK).
  void StoreSettings(SettingsStore& settings) const;

  int st_point = 0;
  std::array<int, 3> switches{};
  std::array<int, 3> limits{};

  bool OnSetActive() override;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(win::DataExchange& dx) override;

 private:
  void OnSwitchClicked(int channel);
  void EnableLimit(int channel);
};

// The templates and header strings of the three, German to the German pack, English to every
// other one.
void AddSTDialogResources(platform::ResourcePack& pack);
