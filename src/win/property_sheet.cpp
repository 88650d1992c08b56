/*
 * Pages are windows created inside the sheet the first time they are shown, and tabs, keys and
 * buttons pass control between them. Leaving a page runs its OnKillActive, which moves the
 * controls' values into the members; ShowPage then creates the next page if needed, activates it
 * and hides the old one. OK and Apply check the current page first and then call OnApply on the
 * created pages in order, stopping at the first refusal. A tab's index is used as the page's index
 * in pages_, and active_ stays -1 until a page has been shown.
 */
#include "win/property_sheet.h"

#include <algorithm>

#include "platform/resources.h"
#include "win/system_metrics.h"
#include "win/win_strings.h"

namespace win {
namespace {

// Pixels, unlike the page sizes, which come from dialog units.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

}  // namespace

// PropertyPage

PropertyPage::PropertyPage(int template_id, int caption_id) : Dialog(template_id), caption_id_(caption_id) {}

// The page's own text wins, then the caption string, then the window's title and last the
// template's caption. The window title is asked for only once the page has a window; a page with
// none of these gets an empty tab.
std::string PropertyPage::Caption() const {
  if (!caption_text_.empty()) return caption_text_;
  if (caption_id_ != 0) return platform::LoadString(caption_id_);
  if (IsWindow()) return GetWindowText();
  const DialogTemplate* t = Templates().Find(TemplateId());
  return t != nullptr && t->caption != nullptr ? t->caption : std::string();
}

// The sheet looks at the marks of its pages together, so clearing this one leaves Apply enabled
// while another page is still marked.
void PropertyPage::SetModified(bool changed) {
  modified_ = changed;
  if (sheet_ != nullptr) sheet_->PageModified();
}

bool PropertyPage::OnSetActive() {
  // The flag is used up by the first activation. Later ones copy the members back into the
  // controls, so changes made to the members while another page was current become visible.
  if (first_set_active_) {
    first_set_active_ = false;
  } else {
    UpdateData(false);
  }
  return true;
}

bool PropertyPage::OnKillActive() { return UpdateData(true); }

void PropertyPage::OnOK() { modified_ = false; }

void PropertyPage::OnCancel() {}

bool PropertyPage::OnApply() {
  OnOK();
  return true;
}

void PropertyPage::OnReset() { OnCancel(); }

// Calling it for a page that already has a window changes nothing and succeeds.
bool PropertyPage::CreatePage(PropertySheet& sheet, const gfx::Rect& rect) {
  if (IsWindow()) return true;
  sheet_ = &sheet;
  // A page may be created again when its sheet is run a second time, so both flags start afresh.
  // They are set before initialisation, which lets a mark made during it survive.
  first_set_active_ = true;
  modified_ = false;
  SetParentWindow(&sheet);
  BindControls();
  if (!CreateDialogWindow(&sheet, true)) return false;
  // The page gets its final place before its initialisation runs, so code there sees the real
  // size.
  MoveWindow(rect, false);
  InitDialogWindow();
  // Initialisation can end in the window's destruction, so success is judged by whether it still
  // exists.
  return IsWindow();
}

// PropertySheet

PropertySheet::PropertySheet(int caption_id, Window* parent, int select_page)
    : PropertySheet(platform::LoadString(caption_id), parent, select_page) {}

// The sheet has no template, hence id 0. The start page is stored unchecked and is brought into
// range when the sheet opens.
PropertySheet::PropertySheet(std::string caption, Window* parent, int select_page)
    : Dialog(0, parent), start_page_(select_page), caption_(std::move(caption)) {
  AddCommand(kIdApplyNow, [this] { OnApplyNow(); });
  AddCommand(kIdHelp, [] {});
}

// The window goes while the tab control and buttons are still alive; as members they are destroyed
// before the base class's destructor runs.
PropertySheet::~PropertySheet() { DestroyWindow(); }

// The sheet keeps only the address, so the page must stay alive as long as the sheet uses it. On
// an open sheet the layout is redone, since the page may be larger than the others or its tab may
// need another row.
void PropertySheet::AddPage(PropertyPage& page) {
  pages_.push_back(&page);
  page.sheet_ = this;
  if (IsWindow()) {
    tabs_.InsertItem(-1, page.Caption());
    LayOut();
  }
}

// Any index out of range gives nullptr, including -1 in active_, which lets callers ask for the
// current page before there is one.
PropertyPage* PropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int PropertySheet::GetPageIndex(const PropertyPage& page) const {
  const auto it = std::find(pages_.begin(), pages_.end(), &page);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void PropertySheet::SetTitle(std::string_view title) {
  caption_ = std::string(title);
  if (IsWindow()) SetWindowText(caption_);
}

bool PropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return false;
  if (!IsWindow()) {
    start_page_ = index;
    return true;
  }
  // Choosing the current page again succeeds without saving or checking its data.
  if (index == active_) return true;
  if (PropertyPage* current = GetPage(active_); current != nullptr && !current->OnKillActive()) return false;
  return ShowPage(index);
}

// Does not ask the old page to let go; callers that leave a page have done that already. When
// creation or OnSetActive fails, active_ and the visible page stay as they were.
bool PropertySheet::ShowPage(int index) {
  PropertyPage* page = GetPage(index);
  if (page == nullptr) return false;
  if (!page->IsWindow() && !page->CreatePage(*this, page_rect_)) return false;
  if (!page->OnSetActive()) return false;
  // OK and Apply may show the page that is current already, which must not be hidden.
  if (PropertyPage* old = GetPage(active_); old != nullptr && old != page) old->ShowWindow(kSwHide);
  active_ = index;
  tabs_.SetCurSel(index);
  page->ShowWindow(kSwShow);
  return true;
}

// For a 300 by 200 page and a tab header 21 high, the tab control is {7, 7, 311, 232} and the page
// {9, 29, 309, 229}. The buttons start at 239, and the window becomes 338 by 269.
void PropertySheet::LayOut() {
  gfx::Size page_size{DluToPixelsX(212), DluToPixelsY(114)};
  bool any = false;
  for (const PropertyPage* page : pages_) {
    if (const DialogTemplate* t = Templates().Find(page->TemplateId())) {
      const gfx::Size size = DialogPixelSize(*t);
      // The first template found replaces the default size instead of competing with it, so small
      // pages give a small sheet.
      page_size = any ? gfx::Size{std::max(page_size.cx, size.cx), std::max(page_size.cy, size.cy)} : size;
      any = true;
    }
  }
  // Many pages put their tabs in more than one row above the page.
  const int header = tabs_.HeaderHeightFor(page_size.cx + 4);
  const gfx::Rect tab_rect{kMargin, kMargin, kMargin + page_size.cx + 4, kMargin + header + page_size.cy + 4};
  page_rect_ = {tab_rect.left + 2, tab_rect.top + header + 1, tab_rect.left + 2 + page_size.cx,
                tab_rect.top + header + 1 + page_size.cy};
  const int row_top = tab_rect.bottom + kMargin;
  // The width leaves room for four buttons even when fewer are shown: 4 * 81 + 14 = 338.
  const int width = std::max<int>(tab_rect.right + kMargin, 4 * (kButtonWidth + kButtonGap) + 2 * kMargin);
  const int height = row_top + kButtonHeight + kMargin;
  const gfx::Rect window = GetWindowRectInParent();
  MoveWindow({window.left, window.top, window.left + width, window.top + height}, false);
  tabs_.MoveWindow(tab_rect, false);
  // The buttons shown, right-aligned in this order.
  std::vector<Button*> row{&ok_, &cancel_};
  if (show_apply_) row.push_back(&apply_);
  if (show_help_) row.push_back(&help_);
  int right = width - kMargin;
  // Placed from the right end backwards. At width 338 with Apply shown, Apply spans 256 to 331,
  // Cancel 175 to 250 and OK 94 to 169.
  for (auto it = row.rbegin(); it != row.rend(); ++it) {
    (*it)->MoveWindow({right - kButtonWidth, row_top, right, row_top + kButtonHeight}, false);
    right -= kButtonWidth + kButtonGap;
  }
  for (PropertyPage* page : pages_) {
    if (page->IsWindow()) page->MoveWindow(page_rect_, false);
  }
  Invalidate(true);
}

bool PropertySheet::CreateDialogWindow(Window* parent, bool child) {
  // The size is provisional; LayOut sets the real one once the tabs exist.
  if (!Create(parent, {0, 0, 100, 100}, kWsPopup | kWsCaption | kWsSysMenu, 0, caption_)) return false;
  SetFont(DialogFont(), false);
  const uint32_t button = kWsChild | kWsVisible | kWsTabStop;
  bool ok = tabs_.CreateControl(this, {}, kIdSheetTab, "", kWsChild | kWsVisible | kWsTabStop) &&
            ok_.CreateControl(this, {}, kIdOk, platform::LoadString(kIdsSheetOk), button) &&
            cancel_.CreateControl(this, {}, kIdCancel, platform::LoadString(kIdsSheetCancel), button) &&
            apply_.CreateControl(this, {}, kIdApplyNow, platform::LoadString(kIdsSheetApply),
                                 button | kWsDisabled) &&
            help_.CreateControl(this, {}, kIdHelp, platform::LoadString(kIdsSheetHelp), button);
  if (!ok) {
    DestroyWindow();
    return false;
  }
  // Hidden buttons still exist as windows, so PressButton has to test visibility.
  if (!show_apply_) apply_.ShowWindow(kSwHide);
  if (!show_help_) help_.ShowWindow(kSwHide);
  for (const PropertyPage* page : pages_) tabs_.InsertItem(-1, page->Caption());
  // Forgets the page of an earlier run, whose index would otherwise pass for the current page. The
  // layout follows the tabs because the header height depends on them, and centring needs the
  // final size.
  active_ = -1;
  LayOut();
  CenterWindow();
  return true;
}

bool PropertySheet::OnInitDialog() {
  // The inner max keeps the upper bound at 0 for a sheet without pages; std::clamp requires bounds
  // in order.
  const int first = std::clamp(start_page_, 0, std::max(0, GetPageCount() - 1));
  if (GetPageCount() > 0) ShowPage(first);
  // The page's creation has put the focus on its first field.
  return false;
}

void PropertySheet::PageModified() {
  if (!IsWindow()) return;
  const bool any =
      std::any_of(pages_.begin(), pages_.end(), [](const PropertyPage* p) { return p->IsModified(); });
  apply_.EnableWindow(any);
}

// Pages never shown are skipped, as their members still hold the owner's values. When a page
// refuses, those before it have already been applied, and the sheet stays open on the refusing
// page.
void PropertySheet::OnOK() {
  if (PropertyPage* current = GetPage(active_); current != nullptr && !current->OnKillActive()) return;
  for (int i = 0; i < GetPageCount(); ++i) {
    PropertyPage* page = pages_[static_cast<size_t>(i)];
    if (!page->IsWindow()) continue;
    if (!page->OnApply()) {
      ShowPage(i);
      return;
    }
  }
  EndDialog(kIdOk);
}

void PropertySheet::OnApplyNow() {
  if (PropertyPage* current = GetPage(active_); current != nullptr && !current->OnKillActive()) return;
  for (int i = 0; i < GetPageCount(); ++i) {
    PropertyPage* page = pages_[static_cast<size_t>(i)];
    if (page->IsWindow() && !page->OnApply()) {
      ShowPage(i);
      return;
    }
  }
  // The base OnApply has cleared the marks, so this normally disables Apply; a page that marked
  // itself again keeps it enabled.
  PageModified();
}

// Only the current page can veto; after that the created pages are reset and the sheet closes.
void PropertySheet::OnCancel() {
  if (PropertyPage* current = GetPage(active_); current != nullptr && !current->OnQueryCancel()) return;
  for (PropertyPage* page : pages_) {
    if (page->IsWindow()) page->OnReset();
  }
  EndDialog(kIdCancel);
}

// A hidden or disabled button does nothing, as for a user. Otherwise the command takes the same
// route as a click, with the button's handle in lparam.
void PropertySheet::PressButton(int id) {
  Window* button = GetDlgItem(id);
  if (button == nullptr || !button->IsWindowVisible() || !button->IsInputEnabled()) return;
  SendMessage(kWmCommand, MakeWParam(id, kBnClicked), static_cast<LParam>(button->Handle()));
}

bool PropertySheet::PreTranslateMessage(uint32_t message, WParam wparam, LParam lparam) {
  WindowSystem& ws = Windows();
  const int key = static_cast<int>(wparam);
  if (message != kWmKeyDown || !ws.IsKeyDown(kVkControl) || GetPageCount() < 2 ||
      (key != kVkTab && key != kVkNext && key != kVkPrior))
    return Dialog::PreTranslateMessage(message, wparam, lparam);
  const bool back = key == kVkPrior || (key == kVkTab && ws.IsKeyDown(kVkShift));
  const int count = GetPageCount();
  // Adding count - 1 steps back without a negative remainder: with three pages, back from 0 gives
  // 2 and forward from 2 gives 0.
  const int next = (GetActiveIndex() + (back ? count - 1 : 1)) % count;
  const PropertyPage* old = GetActivePage();
  // Read before the switch, which hides the old page and may move the focus. Focus on the tabs or
  // a button is left where it is.
  const Window* focus = ws.GetFocus();
  const bool focus_on_page = old != nullptr && focus != nullptr && focus->IsSelfOrDescendantOf(old);
  // As a click on the tab: the current page may refuse to let go. The focus must not stay on a
  // field of the page now hidden; it starts on the new page's first field, wherever creating or
  // showing the page put it.
  if (SetActivePage(next) && focus_on_page) {
    if (PropertyPage* page = GetActivePage(); page != nullptr && page != old) page->GotoFirstDlgCtrl();
  }
  // The key is consumed even when the page refuses to be left.
  return true;
}

bool PropertySheet::OnNotify(const NotifyHeader& header, LResult* result) {
  if (header.from == tabs_.Handle()) {
    // A result of 1 forbids the tab change. The current page saves its data here, so the change
    // notice below calls ShowPage directly and does not save a second time.
    if (header.code == kTcnSelChanging) {
      PropertyPage* current = GetPage(active_);
      *result = current != nullptr && !current->OnKillActive() ? 1 : 0;
      return true;
    }
    if (header.code == kTcnSelChange) {
      const int wanted = tabs_.GetCurSel();
      // The tab control has already moved its selection, so a failed page change puts it back.
      if (!ShowPage(wanted)) tabs_.SetCurSel(active_);
      return true;
    }
  }
  return Dialog::OnNotify(header, result);
}

}  // namespace win
