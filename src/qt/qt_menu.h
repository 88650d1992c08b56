#pragma once

#include <QIcon>
#include <QMenu>
#include <optional>
#include <string>
#include <vector>

#include "win/window.h"

namespace win {
class Menu;
}

namespace qthost {

// A key held down, followed through the key events that come: the server repeats it as a press
// alone or as a release and a press at one moment; a press at a moment of its own after a release
// is the key pressed anew, which ends the hold.
class HeldKey {
 public:
  explicit HeldKey(int key = 0) : key_(key) {}
  // Follows one event; whether it is a press of the key while held.
  bool Repeats(const QEvent& event);
  bool Held() const { return key_ != 0; }

 private:
  int key_;
  std::optional<quint64> released_at_;
};

// A QMenu that shows a pop-up of the window system: its actions carry the command id (or the list
// index) as their data. As a menu bar's pull-down, Left and Right (where no sub-menu takes them)
// and Esc end it and say so, so that the bar can open the title beside it. User-interface thread
// only.
class HostMenu : public QMenu {
 public:
  HostMenu();
  ~HostMenu() override;
  HostMenu(const HostMenu&) = delete;
  HostMenu& operator=(const HostMenu&) = delete;

  // Adds the entries of menu: "&" mnemonics and the accelerator text after a tab as they stand,
  // separators, disabled, ticked and radio entries, pop-ups as sub-menus; a command entry that
  // images draws gets that picture as its icon.
  void AddEntries(const win::Menu& menu, const win::MenuItemImage& images = {});
  // Adds one entry per text, "&" shown as it is; each action's data is its index.
  void AddListEntries(const std::vector<std::string>& texts);

  void SetMenuBarKeys(bool on) { menu_bar_keys_ = on; }
  // The key that ended a menu bar's pull-down: win::kPopupEnded*, 0 for none.
  int KeyEnding() const { return key_ending_; }
  // Lights the first entry that is no separator (a menu opened from the keyboard); a sub-menu it
  // leads to stays closed until Right or Enter opens it.
  void LightFirstEntry();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool menu_bar_keys_ = false;
  int key_ending_ = 0;
  HeldKey opening_key_;  // the key that opened the menu
};

// While it lives, the key whose press the program handles: a menu opened meanwhile takes the key's
// repeats (it held down) for nothing. Without it, the title's letter still held as its pull-down
// shows would run the entry of that letter. User-interface thread only.
class OpeningKeyScope : public QObject {
 public:
  explicit OpeningKeyScope(int key);
  ~OpeningKeyScope() override;
  OpeningKeyScope(const OpeningKeyScope&) = delete;
  OpeningKeyScope& operator=(const OpeningKeyScope&) = delete;
  // The key of the innermost scope as it stands; none held without a scope.
  static HeldKey Current() { return current_ != nullptr ? current_->key_ : HeldKey(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  HeldKey key_;
  OpeningKeyScope* outer_;
  static inline OpeningKeyScope* current_ = nullptr;
};

// The icon a menu entry shows: what images draws for the command on a 16 x 16 transparent
// picture; a null icon when it draws nothing.
QIcon MenuItemIcon(const win::MenuItemImage& images, int command_id);

}  // namespace qthost
