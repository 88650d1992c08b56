/*
 * Places and runs pop-up menus, answers drop-down list requests and hands out key letters to menu
 * entries. A menu passes through TrackPopupMenu, which works on its own copy, lets the owner and
 * the update handlers change it, and gives it to the window system in a PopupRequest. The window
 * system asks the host first and falls back to the queue of scripted answers. Handlers may destroy
 * the owner at several points, so its handle is looked up again after they run. GiveKeyLetters
 * stands apart: it treats the choice of letters as a matching between entries and characters.
 */
#include "win/popup_menu.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "win/command_target.h"
#include "win/frame_window.h"
#include "win/window.h"

namespace win {
namespace {

// One axis of the placement: start is where the alignment puts the menu's first edge; without
// room it opens on the other side of the point unless it must stay where the point is.
int Place(int point, int length, int start, bool from_start, bool from_end, bool stay, int screen) {
  // With point 90, length 30 and screen 100, the start 90 would end at 120, so the menu opens at
  // 60 and ends at the point.
  if (from_start && !stay && start + length > screen) start = point - length;
  if (from_end && !stay && start < 0) start = point;
  // The inner max keeps the upper bound from falling below 0 for a menu longer than the screen,
  // which std::clamp does not allow; such a menu starts at 0.
  return std::clamp(start, 0, std::max(0, screen - length));
}

}  // namespace

gfx::Rect PopupMenuRect(gfx::Point point, gfx::Size size, unsigned flags, gfx::Size screen) {
  int left = point.x;
  if ((flags & kTpmCenterAlign) != 0) {
    left -= size.cx / 2;
  } else if ((flags & kTpmRightAlign) != 0) {
    left -= size.cx;
  }
  int top = point.y;
  if ((flags & kTpmVCenterAlign) != 0) {
    top -= size.cy / 2;
  } else if ((flags & kTpmBottomAlign) != 0) {
    top -= size.cy;
  }
  // Centring wins over right or bottom alignment when both flags are set, as in the branches
  // above. A centred axis never flips and is only pushed back onto the screen: width 40 centred at
  // x 5 gives -15, then 0.
  const bool centred_x = (flags & kTpmCenterAlign) != 0;
  const bool right = !centred_x && (flags & kTpmRightAlign) != 0;
  const bool centred_y = (flags & kTpmVCenterAlign) != 0;
  const bool bottom = !centred_y && (flags & kTpmBottomAlign) != 0;
  const bool stay = (flags & kTpmOverWindow) != 0;
  left = Place(point.x, size.cx, left, !centred_x && !right, right, stay, screen.cx);
  top = Place(point.y, size.cy, top, !centred_y && !bottom, bottom, stay, screen.cy);
  return {left, top, left + size.cx, top + size.cy};
}

// TrackPopupMenu reads this state through MenuByKeys() when it builds its request, so the scope
// must still be alive at that call.
MenuByKeysScope::MenuByKeysScope() { Windows().BeginMenuByKeys(); }

MenuByKeysScope::~MenuByKeysScope() { Windows().EndMenuByKeys(); }

int TrackPopupMenu(const Menu& menu, unsigned flags, int x, int y, Window& owner, CommandTarget* route) {
  if (!owner.IsWindow()) return 0;
  const WindowHandle owner_handle = owner.Handle();
  const bool notify = (flags & kTpmNoNotify) == 0;
  // The caller's menu stays as it was; every change below goes into this copy. It lives on the
  // stack, so a handler must not keep the pointer it gets in kWmInitMenuPopup.
  Menu shown = menu;
  if (notify) {
    owner.SendMessage(kWmInitMenuPopup, reinterpret_cast<WParam>(&shown), MakeLParam(0, 0));
    // The handler may have destroyed the owner. Only the address is compared here, and since
    // handles are never reused, a match means the same window is still alive.
    if (Window::FromHandle(owner_handle) != &owner) return 0;
    if (route != nullptr) {
      shown.UpdateItems(*route);
    } else if (auto* frame = dynamic_cast<FrameWindow*>(&owner)) {
      frame->OnInitMenuPopup(shown);
    }
  }
  PopupRequest request;
  request.owner = &owner;
  request.screen_point = {x, y};
  request.flags = Windows().MenuByKeys() ? flags | kTpmOverWindow : flags;
  request.keyboard = Windows().MenuByKeys();
  request.menu = &shown;
  int chosen = Windows().ShowPopupMenu(request);
  const MenuItem* item = chosen != 0 ? shown.FindItem(chosen) : nullptr;
  // A disabled entry, or an id the shown copy does not hold, counts as no choice. The lookup uses
  // the copy because the owner may have changed entries.
  if (item == nullptr || !item->enabled) chosen = 0;
  // The owner may have gone while the menu was open. Nothing may be sent to it then, but a
  // kTpmReturnCmd caller still gets the choice.
  if (Window::FromHandle(owner_handle) != &owner) return (flags & kTpmReturnCmd) != 0 ? chosen : 0;
  if (notify) owner.SendMessage(kWmMenuSelect, MakeWParam(0, kMfMenuClosed), 0);
  if ((flags & kTpmReturnCmd) != 0) return chosen;
  // The kWmMenuSelect handler may destroy the owner too, so it is checked once more before the
  // post.
  if (chosen != 0 && Window::FromHandle(owner_handle) == &owner) {
    owner.PostMessage(kWmCommand, MakeWParam(chosen, 0), 0);
  }
  return 1;
}

// The window system's side: the host, or the scripted answers.

std::optional<int> WindowSystem::NextPopupAnswer(const PopupRequest& request) {
  if (popup_answers_.empty()) return std::nullopt;
  // The answer leaves the queue before it runs, so one that opens another menu itself gets the
  // next answer and not itself again.
  PopupAnswer answer = std::move(popup_answers_.front());
  popup_answers_.pop_front();
  return answer(request);
}

int WindowSystem::ShowPopupMenu(const PopupRequest& request) {
  Host* host = request.owner != nullptr ? HostOf(*request.owner) : host_;
  if (host != nullptr) {
    if (const std::optional<int> chosen = host->TrackPopupMenu(request)) return *chosen;
  }
  return NextPopupAnswer(request).value_or(0);
}

int WindowSystem::ShowDropDownList(const PopupRequest& request) {
  Host* host = request.owner != nullptr ? HostOf(*request.owner) : host_;
  if (host != nullptr) {
    if (const std::optional<int> chosen = host->ShowDropDownList(request)) return *chosen;
  }
  // Lists and menus draw on the same queue, so scripted answers must be queued in the order in
  // which both open. No choice is -1 here and 0 for a menu.
  return NextPopupAnswer(request).value_or(-1);
}

bool IsContextMenuRequest(uint32_t message, WParam wparam) {
  const bool key = message == kWmKeyDown || message == kWmSysKeyDown;
  const int virtual_key = static_cast<int>(wparam);
  // F10 counts under either key message, and Shift is read from the key state because the
  // message's wparam carries only F10.
  const bool shift_f10 = key && virtual_key == kVkF10 && Windows().IsKeyDown(kVkShift);
  return shift_f10 || (key && virtual_key == kVkApps) || message == kWmContextMenu;
}

namespace {

// Where an entry could take its key letter: word-initial letters first, then any letter, then
// digits, each character once.
std::vector<std::pair<char, size_t>> KeyCandidates(const std::string& shown) {
  // Order is preference: "Save As 2" gives s at 0, a at 5, v at 2, e at 3 and 2 at 8. Keys are
  // lower case, positions are byte offsets into the text.
  std::vector<std::pair<char, size_t>> candidates;
  const auto add = [&](size_t i) {
    const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(shown[i])));
    if (i > 0 && shown[i - 1] == '&') return;
    for (const auto& [k, at] : candidates)
      if (k == key) return;
    candidates.emplace_back(key, i);
  };
  const auto alpha = [&](size_t i) {
    // Bytes from 0x80 up are no letters in any locale, so an "&" never lands inside a multi-byte
    // character.
    return static_cast<unsigned char>(shown[i]) < 0x80 &&
           std::isalpha(static_cast<unsigned char>(shown[i])) != 0;
  };
  for (size_t i = 0; i < shown.size(); ++i)
    if (alpha(i) && (i == 0 || shown[i - 1] == ' ' || shown[i - 1] == '-')) add(i);
  for (size_t i = 0; i < shown.size(); ++i)
    if (alpha(i)) add(i);
  for (size_t i = 0; i < shown.size(); ++i)
    if (std::isdigit(static_cast<unsigned char>(shown[i])) != 0) add(i);
  return candidates;
}

// Entry `entry` takes a key, moving entries that hold one to another of theirs where it must.
bool TakeKey(size_t entry, const std::vector<std::vector<std::pair<char, size_t>>>& candidates,
             std::map<char, size_t>& holder, std::set<char>& tried) {
  // A free key before one that would move another entry.
  for (const auto& [key, at] : candidates[entry]) {
    if (holder.count(key) == 0) {
      holder[key] = entry;
      return true;
    }
  }
  // All keys are held, so ask a holder to move. If entry 0 (a, b) holds a and entry 1 has only a,
  // entry 0 moves to b and entry 1 takes a. The holder map changes only on success.
  for (const auto& [key, at] : candidates[entry]) {
    // Each key is tried once per search, which ends the recursion when entries want each other's
    // keys; every search therefore needs an empty set.
    if (!tried.insert(key).second) continue;
    const auto held = holder.find(key);
    if (held == holder.end() || TakeKey(held->second, candidates, holder, tried)) {
      holder[key] = entry;
      return true;
    }
  }
  return false;
}

// The key letter a text gives itself ("&x", "&&" being a shown "&"); 0 when none.
char OwnKeyLetter(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (std::isalnum(static_cast<unsigned char>(text[i + 1])) != 0) return text[i + 1];
    // Skips the second "&" of a pair, so that "&&x" does not pass for the key letter x.
    if (text[i + 1] == '&') ++i;
  }
  return 0;
}

}  // namespace

void GiveKeyLetters(Menu& menu) {
  std::vector<size_t> entries;
  std::vector<std::string> shown;
  std::set<char> own;
  for (size_t i = 0; i < menu.Count(); ++i) {
    const MenuItem& item = menu.At(i);
    if (item.separator) continue;
    if (const char letter = OwnKeyLetter(item.text); letter != 0) {
      own.insert(static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
      continue;
    }
    std::string text;
    for (const char c : item.text) {
      // Doubled, so that the "&" is shown and not read as a key mark.
      if (c == '&') text += '&';
      text += c;
    }
    entries.push_back(i);
    shown.push_back(std::move(text));
  }
  std::vector<std::vector<std::pair<char, size_t>>> candidates;
  for (const std::string& text : shown) {
    auto keys = KeyCandidates(text);
    // Letters that other entries gave themselves are fixed and not open to the matching.
    std::erase_if(keys, [&](const auto& key) { return own.count(key.first) != 0; });
    candidates.push_back(std::move(keys));
  }
  // A matching, so that an entry late in the menu is not left without a key that an earlier one
  // could have spared.
  std::map<char, size_t> holder;
  for (size_t e = 0; e < shown.size(); ++e) {
    std::set<char> tried;
    (void)TakeKey(e, candidates, holder, tried);
  }
  for (const auto& [key, e] : holder) {
    // An entry holds at most one key, so its text gets a single insertion and the stored offset is
    // still right.
    for (const auto& [k, at] : candidates[e])
      if (k == key) shown[e].insert(at, 1, '&');
  }
  for (size_t e = 0; e < entries.size(); ++e) menu.At(entries[e]).text = shown[e];
}

}  // namespace win
