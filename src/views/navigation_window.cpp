#include "views/navigation_window.h"

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "platform/ids.h"
#include "platform/resources.h"
#include "views/area_messages.h"
#include "win/messages.h"
#include "win/popup_menu.h"

namespace {

// A menu text with a key letter: the first letter of a word that no earlier entry of the menu
// took, else any letter not taken; none when every letter is. An "&" of the text stays shown.
std::string NavigationMenuText(std::string_view text, std::string& taken) {
  std::string shown;
  for (const char c : text) {
    if (c == '&') shown += '&';
    shown += c;
  }
  const auto free_letter = [&](size_t i) {
    const auto c = static_cast<unsigned char>(shown[i]);
    return c < 0x80 && std::isalpha(c) != 0 && (i == 0 || shown[i - 1] != '&') &&
           taken.find(static_cast<char>(std::tolower(c))) == std::string::npos;
  };
  std::optional<size_t> at;
  for (size_t i = 0; i < shown.size() && !at; ++i) {
    if ((i == 0 || shown[i - 1] == ' ' || shown[i - 1] == '-') && free_letter(i)) at = i;
  }
  for (size_t i = 0; i < shown.size() && !at; ++i) {
    if (free_letter(i)) at = i;
  }
  if (!at) return shown;
  taken += static_cast<char>(std::tolower(static_cast<unsigned char>(shown[*at])));
  return shown.insert(*at, 1, '&');
}

}  // namespace

CNavigationWnd::CNavigationWnd(CWindowAreaConfig* config, CZK470Doc* document) : CAreaWnd(config, document) {
  // The legends and the tick strip act on these; here they only travel down the node.
  for (const int id : {cmd::kPreviousEvent, cmd::kNextEvent}) AddCommand(id, [this, id] { Broadcast(id); });
  AddPositionJumpCommands();
  // Once clicked, Shift+F10 and the Menu key open its menu.
  TakeKeysOnClick();

  AddNotification(kEventKindComboId, win::kCbnSelChange, [this] {
    if (CZK470Doc* doc = GetDocument()) {
      doc->UpdateAllViews(nullptr, hint::kArea20000);
      doc->UpdateAllViews(nullptr, hint::kDocumentChanged);
    }
  });
}

void CNavigationWnd::Attach(CBaseView* view) {
  CAreaWnd::Attach(view);
  // Tells the caliper users of the band that the caliper is on; none of the built-in ones acts.
  Broadcast(areamsg::kCaliper, 1);
}

int CNavigationWnd::Broadcast(uint32_t msg, win::WParam wparam) {
  return GetConfig()->BroadcastAll(msg, wparam, 0);
}

void CNavigationWnd::OnLButtonDown(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kLeftButtonDown, flags, reinterpret_cast<win::LParam>(&point));
  CAreaWnd::OnLButtonDown(flags, point);
}

void CNavigationWnd::OnLButtonUp(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kLeftButtonUp, flags, reinterpret_cast<win::LParam>(&point));
}

void CNavigationWnd::OnMouseMove(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastUntilHandled(areamsg::kMouseMove, flags, reinterpret_cast<win::LParam>(&point));
}

void CNavigationWnd::OnRButtonUp(unsigned, gfx::Point point) {
  // The platform's default answer to a released right button: the context menu at the pointer.
  const gfx::Point screen = ClientToScreen(point);
  SendMessage(win::kWmContextMenu, Handle(), win::MakeLParam(screen.x, screen.y));
}

void CNavigationWnd::OnContextMenu(win::Window*, gfx::Point screen_point) {
  // The entries' texts are the commands' tool tips, which both language packs carry.
  static constexpr int kEntries[] = {
      cmd::kPreviousEvent,
      cmd::kNextEvent,
      0,
      cmd::kSelectOccurringKinds,
      cmd::kClearKindSelection,
      0,
      cmd::kSetMark,
      cmd::kReturnToMark,
      cmd::kGoToStart,
      0,
      cmd::kGoToHRMin,
      cmd::kGoToHRMax,
      cmd::kGoToSinusHRMin,
      cmd::kGoToSinusHRMax,
      cmd::kGoToRRMin,
      cmd::kGoToRRMax,
      cmd::kGoToNNMin,
      cmd::kGoToNNMax,
      0,
      cmd::kGoToST1,
      cmd::kGoToST2,
      cmd::kGoToST3,
  };
  win::Menu menu;
  // The tips carry no key letters (a tool tip would show them): the menu gives its own.
  std::string taken;
  for (const int id : kEntries) {
    if (id == 0) {
      menu.AppendSeparator();
      continue;
    }
    const std::string prompt = platform::LoadString(id);
    const size_t line_end = prompt.find('\n');
    menu.AppendItem(
        id, NavigationMenuText(line_end == std::string::npos ? std::string_view(prompt)
                                                             : std::string_view(prompt).substr(line_end + 1),
                               taken));
  }
  // Owned by the top-level window: the chosen command takes the main route, where the document's
  // rules (return to mark, go to start) and this window's handlers both take part.
  if (win::Window* owner = GetTopLevel())
    win::TrackPopupMenu(menu, win::kTpmLeftAlign | win::kTpmRightButton, screen_point.x, screen_point.y,
                        *owner);
}

std::unique_ptr<CAreaWnd> CNavigationWindowConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CNavigationWnd>(this, document);
}
