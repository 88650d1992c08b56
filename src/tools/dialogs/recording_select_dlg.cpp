/*
 * Lets the user tick files of one kind in a folder and returns the paths of the ticked ones.
 * RunRecordingSelectDlg shows TRecordingSelectDlg modally; its Fill reads the folder, keeps the
 * names that fit the kind's patterns and the chosen filter, and stores an Entry for each shown
 * file. A list item carries the index of its Entry as item data, and sorting and OnOK find the
 * file through that index, not through the row. TPickListCtrl paints the rows, check boxes, header
 * arrows and scroll bar itself, and needs ItemsChanged after items are added, removed or sorted.
 */
#include "tools/dialogs/recording_select_dlg.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <set>
#include <span>
#include <system_error>
#include <utility>

#include "document/ref_signal_file.h"
#include "gfx/canvas.h"
#include "platform/language_locale.h"
#include "platform/resources.h"
#include "win/control_drawing.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"
#include "win/messages.h"
#include "win/prompt.h"
#include "win/system_metrics.h"
#include "win/window.h"

namespace {

// The check state sits in the list view's state image bits, which start at bit 12: image 1 is an
// empty box, image 2 a ticked one.
constexpr unsigned kUnchecked = 0x1000;
constexpr unsigned kChecked = 0x2000;
// Pixels kept free on each side for the sunken edge. Painting, hit testing and the scroll bar's
// place all start from it, so they have to change together.
constexpr int kFrame = 2;
constexpr int kRowHeight = win::ListView::kRowHeight;

// file names

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code points of a UTF-8 text, with the letters of ASCII and Latin-1 folded to lower case, as
// the platform's file names compare. Bytes that are no valid UTF-8 stand for themselves.
std::u32string FoldedCodePoints(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    char32_t cp = byte;
    size_t length = 1;
    // The lead byte tells the length, and the bounds test keeps a sequence cut off at the end of
    // the text from being read past it; such a byte is taken as a single code point. "Ä" is C3 84:
    // (0x03 << 6) | 0x04 gives 0xC4.
    if (byte >= 0xC0 && byte < 0xE0 && i + 1 < text.size()) {
      cp = ((byte & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      length = 2;
    } else if (byte >= 0xE0 && byte < 0xF0 && i + 2 < text.size()) {
      cp = ((byte & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      length = 3;
    } else if (byte >= 0xF0 && i + 3 < text.size()) {
      cp = ((byte & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
      length = 4;
    }
    // In both ranges the small letter lies 0x20 above the capital, so 0xC4 becomes 0xE4. 0xD7 is
    // the multiplication sign, which would otherwise turn into the division sign at 0xF7.
    if ((cp >= U'A' && cp <= U'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) cp += 0x20;
    out.push_back(cp);
    i += length;
  }
  return out;
}

// "*" any run of characters, "?" exactly one; letters match without regard to case.
bool MatchesNamePattern(std::string_view name, std::string_view pattern) {
  const std::u32string n = FoldedCodePoints(name);
  const std::u32string p = FoldedCodePoints(pattern);
  // star remembers the last "*" met and resume the place in the name where its run currently ends.
  // Going back to the latest star is enough, because an earlier one can gain nothing by taking
  // more.
  size_t ni = 0, pi = 0, star = std::u32string::npos, resume = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
      ++ni;
      ++pi;
    } else if (pi < p.size() && p[pi] == U'*') {
      star = pi++;
      resume = ni;
    } else if (star != std::u32string::npos) {
      // On a mismatch the star swallows one more character and the rest of the pattern is tried
      // again. With "AB.QRS" and "*.QRS" the star grows over "a" and "b", then ".qrs" matches to
      // the end.
      pi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  // The name is used up here. Stars left in the pattern match an empty run and were skipped;
  // anything else left over means no match.
  return pi == p.size();
}

// Order of names ignoring case, as the folder search delivers them; the picker's name and status
// columns collate the same way.
int CompareNoCase(std::string_view a, std::string_view b) {
  const std::u32string fa = FoldedCodePoints(a);
  const std::u32string fb = FoldedCodePoints(b);
  return fa < fb ? -1 : (fb < fa ? 1 : 0);
}

// The code is a part of base, not cut from it: "SmithV12S-.QRS" gives base "SmithV12S-" and code
// "V12S-". Fill takes the code off when it builds the shown name.
struct NameParts {
  std::string base;  // the name without its four-character extension
  std::string code;  // the status code at the end of base, or empty
};

// Characters, not bytes, are counted.
NameParts SplitName(std::string_view file_name) {
  // Byte offsets at which characters begin, so that cutting by character count never splits a
  // multi-byte letter.
  std::vector<size_t> starts;
  for (size_t i = 0; i < file_name.size(); ++i)
    if (!IsContinuationByte(file_name[i])) starts.push_back(i);
  NameParts parts;
  // A name too short to hold a four-character extension yields empty parts, and so counts as
  // having no status code.
  if (starts.size() < 4) return parts;
  parts.base = std::string(file_name.substr(0, starts[starts.size() - 4]));
  const size_t base_chars = starts.size() - 4;
  // The code is the last five characters of base, the closing "-" included. More than four
  // characters are required so that the index base_chars - 5 cannot wrap below zero; with exactly
  // five, the code is the whole base.
  if (base_chars > 4 && parts.base.ends_with('-')) parts.code = parts.base.substr(starts[base_chars - 5]);
  return parts;
}

// Looks at the position inside the status code, counted from zero, so "V12S-" is true. Case
// matters here, unlike in the name patterns, and a code of fewer than four characters is false.
bool FourthCharacterIsS(std::string_view code) {
  int character = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    if (IsContinuationByte(code[i])) continue;
    if (character++ == 3) return code[i] == 'S';
  }
  return false;
}

std::string DateText(const struct stat& st) {
  const std::time_t t = st.st_mtim.tv_sec;
  std::tm local{};
  // A time that cannot be converted leaves the date cell empty; the file itself stays in the list.
  if (::localtime_r(&t, &local) == nullptr) return {};
  // The short date and the time, as the program's language writes them.
  const platform::Locale& locale = platform::LanguageLocale();
  return locale.FormatShortDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + " " +
         locale.FormatTime(local.tm_hour, local.tm_min, local.tm_sec);
}

// the kinds

constexpr std::array<const char*, 11> kKekgPrefixes = {"AHA", "ESC", "MIT", "CU", "NST", "ST",
                                                       "VF",  "AF",  "SV",  "CO", "VKD"};

// An unknown kind has no patterns and therefore lists no files. The order of the patterns matters,
// because MatchingFiles goes through the names once for each of them.
std::vector<std::string> PatternsOf(int kind) {
  switch (kind) {
    case tools::kPickRecordingsBatch:
    case tools::kPickRecordings:
    case tools::kPickRecordingsVexa:
      return {"*.QRS"};
    case tools::kPickRaw:
      return {"*.RAW"};
    case tools::kPickAha:
      return {"A*ID.DAT"};
    case tools::kPickCmp:
      return {"*.CMP"};
    case tools::kPickKekg: {
      std::vector<std::string> patterns;
      for (const char* last : {"2", "3"}) {
        for (const char* prefix : kKekgPrefixes) patterns.push_back(std::string(prefix) + "*.??" + last);
      }
      return patterns;
    }
    default:
      return {};
  }
}

// A range test on the constants' values: a kind numbered between these two is treated as a
// recording, with icon, status column, filter entries and sorting.
bool IsRecordingKind(int kind) {
  return kind >= tools::kPickRecordingsBatch && kind <= tools::kPickRecordingsVexa;
}

struct Column {
  int text_id;
  int width;
};

// Wide enough for an English date with its 12-hour time ("12/31/2026 12:59:59 PM"); the name
// gives up what the date takes.
constexpr int kDateWidth = 140;

// The position in the list is the column number used elsewhere: InsertEntry writes the date to 1,
// the validated mark to 2 and the Vexa mark to 3, and Compare sorts by the same numbers. A new or
// moved column must be changed in all three places.
std::vector<Column> ColumnsOf(int kind) {
  using D = TRecordingSelectDlg;
  switch (kind) {
    case tools::kPickRecordingsBatch:
    case tools::kPickRecordings:
      return {{D::kIdsNameColumn, 280}, {D::kIdsDateColumn, kDateWidth}, {D::kIdsValidated, 90}};
    case tools::kPickRecordingsVexa:
      return {{D::kIdsNameColumn, 230},
              {D::kIdsDateColumn, kDateWidth},
              {D::kIdsValidated, 70},
              {D::kIdsVexa, 70}};
    case tools::kPickRaw:
      return {{D::kIdsRawFilesColumn, 280}, {D::kIdsDateColumn, kDateWidth}};
    case tools::kPickAha:
      return {{D::kIdsAhaFilesColumn, 280}, {D::kIdsDateColumn, kDateWidth}};
    case tools::kPickCmp:
      return {{D::kIdsCmpFilesColumn, 280}, {D::kIdsDateColumn, kDateWidth}};
    case tools::kPickKekg:
      return {{D::kIdsKekgFilesColumn, 280}, {D::kIdsDateColumn, kDateWidth}};
    default:
      return {};
  }
}

// The ids of the filter's texts after entry 0 (all files).
std::vector<int> FilterEntriesOf(int kind) {
  using D = TRecordingSelectDlg;
  // The order must follow the cases in Passes, since the combo box index is handed on as the
  // filter number: the first id here becomes entry 1.
  if (kind == tools::kPickRecordingsVexa)
    return {D::kIdsFilterValidated, D::kIdsFilterNotValidated, D::kIdsFilterVexa, D::kIdsFilterNotVexa};
  if (IsRecordingKind(kind)) return {D::kIdsFilterValidated, D::kIdsFilterNotValidated};
  return {};
}

// The filter entries after entry 0 (all files).
bool Passes(int filter, bool validated, bool vexa) {
  // Entries 3 and 4 are offered just for the Vexa kind. An index outside the known entries lets no
  // file through.
  switch (filter) {
    case 0:
      return true;
    case 1:
      return validated;
    case 2:
      return !validated;
    case 3:
      return vexa;
    case 4:
      return !vexa;
    default:
      return false;
  }
}

// pictures

using PictureRows = std::array<std::string_view, 16>;

// clang-format off
constexpr PictureRows kRecordingPicture = {
    "................",
    ".kkkkkkkkkkk....",
    ".kwwwwwwwwwkk...",
    ".kwwwwwwwwwkwk..",
    ".kwwwwwwwwwkkkk.",
    ".kwwwwwwwwwwwwk.",
    ".kwwwwwwrwwwwwk.",
    ".kwwwwwwrwwwwwk.",
    ".kwwwwwrwrwwwwk.",
    ".krrrrrrwrrrrrk.",
    ".kwwwwwwwrwwwwk.",
    ".kwwwwwwwwwwwwk.",
    ".kggggggggggggk.",
    ".kwwwwwwwwwwwwk.",
    ".kkkkkkkkkkkkkk.",
    "................",
};
constexpr PictureRows kPdfPicture = {
    "................",
    ".kkkkkkkkkkk....",
    ".kwwwwwwwwwkk...",
    ".kwggggggwwkwk..",
    ".kwwwwwwwwwkkkk.",
    ".kwggggggggggwk.",
    ".kwwwwwwwwwwwwk.",
    ".kwggggggggggwk.",
    ".kwwwwwwwwwwwwk.",
    ".krrrrrrrrrrrrk.",
    ".krwwrrwrrwwwrk.",
    ".krwrrrwrrwrrrk.",
    ".krrrrrrrrrrrrk.",
    ".kwwwwwwwwwwwwk.",
    ".kkkkkkkkkkkkkk.",
    "................",
};
// Serves for both sort directions; LoadRecordingSelectPicture turns it upside down for the other
// arrow.
constexpr std::array<std::string_view, 8> kArrowUp = {
    "........", "...kk...", "..kkkk..", "..kkkk..", ".kkkkkk.", ".kkkkkk.", "kkkkkkkk", "........",
};
// clang-format on

gfx::Color PictureColor(char code) {
  // Codes without a colour, such as ".", give the mask colour. The dialog's image lists are
  // created with the same mask, so those pixels stay transparent when drawn.
  switch (code) {
    case 'k':
      return gfx::Rgb(64, 64, 64);
    case 'w':
      return gfx::Rgb(255, 255, 255);
    case 'g':
      return gfx::Rgb(150, 150, 150);
    case 'r':
      return gfx::Rgb(200, 0, 0);
    default:
      return kPictureMask;
  }
}

// rows must hold at least size entries, as they are indexed without a check. A row shorter than
// size is allowed and leaves its remaining pixels in the mask colour.
gfx::Bitmap PictureFromRows(std::span<const std::string_view> rows, int size, bool flip) {
  gfx::Bitmap picture(size, size, kPictureMask);
  for (int y = 0; y < size; ++y) {
    const std::string_view row = rows[static_cast<size_t>(flip ? size - 1 - y : y)];
    for (int x = 0; x < size && x < static_cast<int>(row.size()); ++x)
      picture.SetPixel(x, y, PictureColor(row[static_cast<size_t>(x)]));
  }
  return picture;
}

// The regular files of the folder, in the order the folder search delivers them.
std::vector<std::string> SortedFileNames(const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overloads keep a missing or unreadable folder from throwing: the loop then ends
  // and the names read so far, possibly none, are returned.
  for (std::filesystem::directory_iterator it(prefix, error), end; !error && it != end; it.increment(error)) {
    std::error_code type_error;
    // A type that cannot be determined counts as not regular, so that entry is skipped while the
    // search goes on.
    if (it->is_regular_file(type_error)) names.push_back(it->path().filename().string());
  }
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
  return names;
}

struct MatchedFile {
  std::string name;
  NameParts parts;
  bool validated = false;
  bool vexa = false;
};

// The names the kind's patterns take and the filter lets through, each once, pattern by pattern.
std::vector<MatchedFile> MatchingFiles(const std::vector<std::string>& names, int kind, int filter) {
  std::vector<MatchedFile> matched;
  // Keeps a name that fits several patterns from being listed again.
  std::set<std::string> listed;
  for (const std::string& pattern : PatternsOf(kind)) {
    for (const std::string& name : names) {
      if (!MatchesNamePattern(name, pattern) || listed.contains(name)) continue;
      // The wildcards are just a first sieve for this kind; the name must also be accepted as a
      // reference signal file name.
      if (kind == tools::kPickKekg && !IsRefSignalFileName(name)) continue;
      NameParts parts = SplitName(name);
      const bool has_code = !parts.code.empty();
      // Both flags come from the file name alone, the file is not opened. "SmithV12S-.QRS" is
      // validated through the "V" at the start of its code and Vexa through the "S" in fourth
      // place.
      const bool validated = has_code && parts.code[0] == 'V';
      const bool vexa = has_code && FourthCharacterIsS(parts.code);
      if (!Passes(filter, validated, vexa)) continue;
      listed.insert(name);
      matched.push_back({name, std::move(parts), validated, vexa});
    }
  }
  return matched;
}

}  // namespace

// TPickListCtrl

bool TPickListCtrl::GetCheck(int item) const {
  // Compares the whole state image field, so an item that was never given a check state also
  // counts as unticked.
  return GetItemState(item, win::kLvisStateImageMask) == kChecked;
}

void TPickListCtrl::SetCheck(int item, bool checked) {
  SetItemState(item, checked ? kChecked : kUnchecked, win::kLvisStateImageMask);
}

void TPickListCtrl::ToggleCheckFromUser(int item) {
  // The mouse, the space key and the dialog's double click all arrive here, possibly with -1 for
  // no row. A disabled list ignores them, while SetCheck still works for the program's own
  // changes.
  if (!IsInputEnabled() || item < 0 || item >= GetItemCount()) return;
  SetCheck(item, !GetCheck(item));
}

void TPickListCtrl::SetColumnImage(int column, int index) {
  // A negative column is accepted and ignored; MoveArrow relies on this when it clears the old
  // arrow while no column has one yet.
  if (column < 0) return;
  if (static_cast<int>(column_images_.size()) <= column)
    column_images_.resize(static_cast<size_t>(column) + 1, -1);
  column_images_[static_cast<size_t>(column)] = index;
  Invalidate(true);
}

int TPickListCtrl::GetColumnImage(int column) const {
  return column >= 0 && column < static_cast<int>(column_images_.size())
             ? column_images_[static_cast<size_t>(column)]
             : -1;
}

gfx::Rect TPickListCtrl::ContentRect() const {
  gfx::Rect content = GetClientRect();
  // Goes by the bar's own style bit, the same one LayoutScrollBar switches, so painting and hit
  // testing agree with it on the usable width.
  if (bar_.IsWindow() && (bar_.GetStyle() & win::kWsVisible) != 0)
    content.right = std::max(content.left, content.right - win::kScrollBarSize);
  return content;
}

int TPickListCtrl::VisibleRowCount() const {
  // Counts whole rows below the header, at least one, so that paging always moves. With rows of 16
  // pixels, a client height of 200 leaves 200 - 4 - 16 = 180 and gives 11. A row cut off at the
  // bottom is not counted, though RowRect still returns it for painting and clicks.
  const int height = GetClientRect().Height() - 2 * kFrame - kRowHeight;
  return std::max(1, height / kRowHeight);
}

void TPickListCtrl::LayoutScrollBar() {
  // Resizing may come before OnCreate has made the bar; there is nothing to lay out then.
  if (!bar_.IsWindow()) return;
  const gfx::Rect client = GetClientRect();
  const int count = GetItemCount();
  const int page = VisibleRowCount();
  // After rows were deleted or the list grew taller, the old top row may lie too far down; this
  // pulls it back so the last page stays filled.
  top_row_ = std::clamp(top_row_, 0, std::max(0, count - page));
  bar_.MoveWindow({client.right - kFrame - win::kScrollBarSize, client.top + kFrame, client.right - kFrame,
                   client.bottom - kFrame});
  win::ScrollInfo info;
  info.mask = win::kSifRange | win::kSifPage | win::kSifPos;
  info.min = 0;
  // The range includes its last value. With 30 rows and a page of 11, max is 29 and the thumb
  // stops at 29 - 11 + 1 = 19, the same limit ScrollTo uses.
  info.max = std::max(0, count - 1);
  info.page = page;
  info.pos = top_row_;
  bar_.SetScrollInfo(info);
  const bool needed = count > page;
  // Shown or hidden on a change only. The page size does not depend on the bar's visibility, so
  // switching it cannot change the result of the test above.
  if (needed != ((bar_.GetStyle() & win::kWsVisible) != 0))
    bar_.ShowWindow(needed ? win::kSwShow : win::kSwHide);
}

void TPickListCtrl::ItemsChanged() {
  LayoutScrollBar();
  Invalidate(true);
}

void TPickListCtrl::ScrollTo(int row) {
  // Callers may pass rows out of range: one line above the first row ends at 0, and the item
  // count, used for the bottom, ends at the last full page.
  const int top = std::clamp(row, 0, std::max(0, GetItemCount() - VisibleRowCount()));
  if (top == top_row_) return;
  top_row_ = top;
  if (bar_.IsWindow()) bar_.SetScrollPos(top_row_);
  Invalidate(true);
}

void TPickListCtrl::OnVScroll(int code) {
  win::ScrollInfo info;
  bar_.GetScrollInfo(info);
  switch (code) {
    case win::kSbLineUp:
      ScrollTo(top_row_ - 1);
      break;
    case win::kSbLineDown:
      ScrollTo(top_row_ + 1);
      break;
    case win::kSbPageUp:
      ScrollTo(top_row_ - VisibleRowCount());
      break;
    case win::kSbPageDown:
      ScrollTo(top_row_ + VisibleRowCount());
      break;
    case win::kSbThumbTrack:
    case win::kSbThumbPosition:
      // The position is read from the scroll info because the message word holds just 16 bits, too
      // few for a very long list.
      ScrollTo(info.track_pos);
      break;
    case win::kSbTop:
      ScrollTo(0);
      break;
    case win::kSbBottom:
      ScrollTo(GetItemCount());
      break;
    default:
      break;
  }
}

win::LResult TPickListCtrl::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  // A scroll bar control names itself in lparam. The test picks out messages of bar_ and leaves
  // the others to the base class.
  if (message == win::kWmVScroll && bar_.IsWindow() && lparam == static_cast<win::LParam>(bar_.Handle())) {
    OnVScroll(win::LoWord(wparam));
    return 0;
  }
  return win::ListView::WindowProc(message, wparam, lparam);
}

int TPickListCtrl::OnCreate() {
  // The base class goes first, as the bar is created as a child of this window.
  const int result = win::ListView::OnCreate();
  // Hidden until the rows need it.
  bar_.CreateControl(this, {0, 0, win::kScrollBarSize, win::kScrollBarSize}, 0, win::kSbsVert);
  LayoutScrollBar();
  return result;
}

void TPickListCtrl::OnSize(int type, int cx, int cy) {
  win::ListView::OnSize(type, cx, cy);
  LayoutScrollBar();
  Invalidate(true);
}

gfx::Rect TPickListCtrl::HeaderRect(int column) const {
  int left = kFrame;
  for (int c = 0; c < GetColumnCount(); ++c) {
    // Columns stand side by side without scrolling sideways, so the left edge is the sum of the
    // widths before it. A column that does not exist gives an empty rectangle.
    const int width = GetColumn(c)->width;
    if (c == column) return {left, kFrame, left + width, kFrame + kRowHeight};
    left += width;
  }
  return {};
}

gfx::Rect TPickListCtrl::RowRect(int item) const {
  // An empty rectangle means "not on screen", and callers test for that. top_row_ is never
  // negative, so item -1 ends here too.
  if (item < top_row_ || item >= GetItemCount()) return {};
  const int top = kFrame + kRowHeight + (item - top_row_) * kRowHeight;
  const gfx::Rect client = ContentRect();
  if (top >= client.bottom - kFrame) return {};
  return {kFrame, top, client.right - kFrame, top + kRowHeight};
}

gfx::Rect TPickListCtrl::CheckBoxRect(int item) const {
  const gfx::Rect row = RowRect(item);
  if (row.IsEmpty()) return {};
  const int top = row.top + (kRowHeight - kCheckBoxSize) / 2;
  return {row.left + 3, top, row.left + 3 + kCheckBoxSize, top + kCheckBoxSize};
}

int TPickListCtrl::RowAtPoint(gfx::Point point) const {
  // The header has to be ruled out first: the division below rounds toward zero, so a point just
  // above the first row would otherwise count as that row.
  if (point.y < kFrame + kRowHeight) return -1;
  const int row = top_row_ + (point.y - kFrame - kRowHeight) / kRowHeight;
  return row < GetItemCount() && !RowRect(row).IsEmpty() ? row : -1;
}

int TPickListCtrl::ColumnAtPoint(gfx::Point point) const {
  for (int c = 0; c < GetColumnCount(); ++c) {
    const gfx::Rect r = HeaderRect(c);
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return c;
  }
  return -1;
}

void TPickListCtrl::ColumnClickFromUser(int column) {
  if (!IsInputEnabled() || column < 0 || column >= GetColumnCount()) return;
  win::NmListView nm;
  nm.sub_item = column;
  // Just the header is passed on; the dialog's OnNotify casts it back to NmListView to read the
  // column, so nm must stay a full NmListView.
  NotifyParent(nm.header, kColumnClick);
}

void TPickListCtrl::OnLButtonDown(unsigned flags, gfx::Point point) {
  SetFocus();
  if (point.y < kFrame + kRowHeight) {
    ColumnClickFromUser(ColumnAtPoint(point));
    return;
  }
  const int row = RowAtPoint(point);
  if (row < 0) return;
  // A click on the box toggles it and also selects the row, so the space key then acts on the row
  // last clicked.
  if (CheckBoxRect(row).Contains(point)) ToggleCheckFromUser(row);
  SelectFromUser({row});
}

void TPickListCtrl::OnLButtonDblClk(unsigned flags, gfx::Point point) {
  if (point.y < kFrame + kRowHeight) return;
  const int row = RowAtPoint(point);
  // The second click of a double click on a box is a click on the box.
  if (row >= 0 && CheckBoxRect(row).Contains(point)) {
    // The first click has already toggled the box in OnLButtonDown, so a double click on it
    // restores the former state. Returning here keeps the dialog's own double-click toggle from
    // being added on top.
    ToggleCheckFromUser(row);
    return;
  }
  DoubleClickFromUser(row);
}

void TPickListCtrl::OnKeyDown(int virtual_key, unsigned repeat, unsigned flags) {
  const int focused = GetNextItem(-1, win::kLvniFocused);
  switch (virtual_key) {
    case win::kVkSpace:
      ToggleCheckFromUser(focused);
      break;
    case win::kVkUp:
    case win::kVkDown: {
      if (GetItemCount() == 0) break;
      // With no focused row both keys go to row 0; at either end the row stays where it is.
      const int row =
          std::clamp(focused < 0 ? 0 : focused + (virtual_key == win::kVkUp ? -1 : 1), 0, GetItemCount() - 1);
      SelectFromUser({row});
      if (row < top_row_) ScrollTo(row);
      // Scrolls just far enough to make the row the last whole one: with 11 visible rows and top
      // 0, moving to row 11 scrolls to 11 - 11 + 1 = 1.
      if (row >= top_row_ + VisibleRowCount()) ScrollTo(row - VisibleRowCount() + 1);
      break;
    }
    default:
      win::ListView::OnKeyDown(virtual_key, repeat, flags);
  }
}

void TPickListCtrl::OnSetFocus(win::Window* old_focus) {
  // The highlight and the focus mark depend on the focus, hence the repaint here and in
  // OnKillFocus.
  win::ListView::OnSetFocus(old_focus);
  Invalidate();
}

void TPickListCtrl::OnKillFocus(win::Window* new_focus) {
  win::ListView::OnKillFocus(new_focus);
  Invalidate();
}

void TPickListCtrl::PaintFocusMark(gfx::Canvas& canvas) {
  // The keys' place shows even on an empty list or a row not chosen.
  if (!HasFocus()) return;
  const int focused = GetNextItem(-1, win::kLvniFocused);
  gfx::Rect mark = RowRect(focused >= 0 ? focused : top_row_);
  // Without a visible row, because the list is empty or the focused row is scrolled away, the mark
  // takes the place of the first row below the header.
  if (mark.IsEmpty()) {
    const gfx::Rect content = ContentRect();
    mark = {kFrame, kFrame + kRowHeight, content.right - kFrame, kFrame + 2 * kRowHeight};
  }
  canvas.DrawFocusRect(mark);
}

void TPickListCtrl::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  const gfx::Rect client = GetClientRect();
  win::DrawSunken(canvas, client, win::GetSysColor(win::SysColor::kWindow));
  const gfx::Rect content = ContentRect();
  // The saved state lets RestoreDC lift the clipping again, which keeps wide columns from painting
  // over the edge or the scroll bar.
  const int saved = canvas.SaveDC();
  canvas.IntersectClipRect(
      {content.left + kFrame, content.top + kFrame, content.right - kFrame, content.bottom - kFrame});
  const uint32_t text_format = gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtNoPrefix | gfx::kDtEndEllipsis;

  for (int c = 0; c < GetColumnCount(); ++c) PaintHeader(canvas, c, text_format);

  const win::ImageList* icons = GetImageList(win::kLvsilSmall);
  // Without the focus, a selection is highlighted just when the list's style asks for it, as the
  // template does with kLvsShowSelAlways.
  const bool focused_list = HasFocus() || ShowsSelectionAlways();
  for (int item = top_row_; item < GetItemCount(); ++item) {
    const gfx::Rect row = RowRect(item);
    if (row.IsEmpty()) break;
    PaintRow(canvas, item, row, icons, focused_list, text_format);
  }
  // Comes after the rows, which would otherwise paint over the mark.
  PaintFocusMark(canvas);
  canvas.RestoreDC(saved);
}

void TPickListCtrl::PaintHeader(gfx::Canvas& canvas, int c, uint32_t text_format) {
  const gfx::Rect cell = HeaderRect(c);
  canvas.FillSolidRect(cell, win::GetSysColor(win::SysColor::kBtnFace));
  win::Draw3dFrame(canvas, cell, win::GetSysColor(win::SysColor::kBtnHighlight),
                   win::GetSysColor(win::SysColor::kBtnShadow));
  int text_right = cell.right - 4;
  const int image = GetColumnImage(c);
  if (header_images_ != nullptr && image >= 0) {
    const gfx::Size size = header_images_->ImageSize();
    const int x = cell.right - 6 - size.cx;
    header_images_->Draw(canvas, image, {x, cell.top + (cell.Height() - size.cy) / 2});
    // The text ends before the arrow, so a long heading is shortened with an ellipsis instead of
    // running under it.
    text_right = x - 4;
  }
  win::WriteText(canvas, *this, GetColumn(c)->text, {cell.left + 4, cell.top, text_right, cell.bottom},
                 text_format, TextColor());
}

void TPickListCtrl::PaintRow(gfx::Canvas& canvas, int item, const gfx::Rect& row, const win::ImageList* icons,
                             bool focused_list, uint32_t text_format) {
  const bool selected = GetItemState(item, win::kLvisSelected) != 0 && focused_list;
  const gfx::Color text_color = selected ? win::GetSysColor(win::SysColor::kHighlightText)
                                         : win::GetSysColor(win::SysColor::kWindowText);
  int x = row.left;
  const gfx::Rect box = CheckBoxRect(item);
  int label_left = box.right + 3;
  if (icons != nullptr) {
    if (GetItemImage(item) >= 0) icons->Draw(canvas, GetItemImage(item), {label_left, row.top});
    // The space is reserved even for an item without an image, so the names line up.
    label_left += icons->ImageSize().cx + 2;
  }
  // The first column's width counts from the row's edge, so the box and the icon take their room
  // from the name, and the later columns stay under their headings.
  const int first_right = x + (GetColumnCount() > 0 ? GetColumn(0)->width : row.Width());
  if (selected) {
    // The highlight starts at the label and runs to the row's end, leaving the box and the icon on
    // the normal background.
    canvas.FillSolidRect({label_left, row.top, row.right, row.bottom},
                         win::GetSysColor(win::SysColor::kHighlight));
  }
  canvas.FillSolidRect(box, win::GetSysColor(win::SysColor::kWindow));
  win::Draw3dFrame(canvas, box, win::GetSysColor(win::SysColor::kBtnShadow),
                   win::GetSysColor(win::SysColor::kBtnShadow));
  if (GetCheck(item)) {
    const gfx::Color tick = win::GetSysColor(win::SysColor::kWindowText);
    canvas.SelectPen(gfx::Pen{gfx::PenStyle::kSolid, 1, tick});
    // The tick is drawn twice, one pixel apart, which makes it two pixels thick with a one-pixel
    // pen.
    for (int d = 0; d < 2; ++d) {
      canvas.MoveTo(box.left + 3, box.top + 5 + d);
      canvas.LineTo(box.left + 5, box.top + 7 + d);
      canvas.LineTo(box.left + 10, box.top + 2 + d);
    }
  }
  win::WriteText(canvas, *this, GetItemText(item, 0), {label_left + 2, row.top, first_right - 4, row.bottom},
                 text_format, text_color);
  x = first_right;
  for (int c = 1; c < GetColumnCount(); ++c) {
    const int width = GetColumn(c)->width;
    win::WriteText(canvas, *this, GetItemText(item, c), {x + 4, row.top, x + width - 4, row.bottom},
                   text_format, text_color);
    x += width;
  }
}

// TRecordingSelectDlg

TRecordingSelectDlg::TRecordingSelectDlg(std::string title, std::string folder, int kind, win::Window* parent)
    : win::Dialog(kTemplateId, parent),
      filter_(win::ControlKind::kComboDropList),
      title_(std::move(title)),
      folder_(std::move(folder)),
      kind_(kind),
      icons_(16, 16, kPictureMask),
      arrows_(8, 8, kPictureMask) {
  folder_text_ = folder_;
  AddCommand(kBrowseId, [this] { OnBrowse(); });
  AddCommand(kTickAllId, [this] { OnTickAll(); });
  AddCommand(kUntickAllId, [this] { OnUntickAll(); });
  AddNotification(kFilterId, win::kCbnSelChange, [this] { OnFilterChanged(); });
}

void TRecordingSelectDlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxControl(dx, kListId, list_);
  win::DdxControl(dx, kFilterId, filter_);
  win::DdxText(dx, kFolderTextId, folder_text_);
}

bool TRecordingSelectDlg::OnInitDialog() {
  // The base class has to run first: list_ and filter_ are tied to their controls through
  // DoDataExchange and are used from here on.
  const bool result = win::Dialog::OnInitDialog();
  SetWindowText(title_);
  sort_column_ = 0;
  sort_direction_ = 1;
  // No column has the arrow yet. Were this 0, the MoveArrow(0) below would take it for a second
  // click and turn the direction around.
  arrow_column_ = -1;

  // Entry 0, all files, comes with the template as the box's text.
  if (filter_.GetCount() == 0) {
    // The box's own text is read before any entry is selected and becomes entry 0. The count test
    // keeps the entries from being added again if the dialog is initialised once more.
    filter_.AddString(filter_.GetWindowText());
    for (const int entry : FilterEntriesOf(kind_)) filter_.AddString(platform::LoadString(entry));
  }
  filter_.SetCurSel(0);

  if (icons_.Count() == 0) {
    // The order of adding gives the image index; InsertEntry uses 0, the recording icon.
    icons_.Add(LoadRecordingSelectPicture(kRecordingIconId));
    icons_.Add(LoadRecordingSelectPicture(kPdfIconId));
  }
  if (arrows_.Count() == 0) {
    // Index 0 is the arrow for direction 1 and index 1 the one for direction 0; MoveArrow chooses
    // by these indexes.
    arrows_.Add(LoadRecordingSelectPicture(kArrowDirection1Id));
    arrows_.Add(LoadRecordingSelectPicture(kArrowDirection0Id));
  }
  list_.SetImageList(&icons_, win::kLvsilSmall);
  list_.SetHeaderImages(&arrows_);
  int index = 0;
  // The columns must exist before Fill, which writes texts into them.
  for (const Column& column : ColumnsOf(kind_))
    list_.InsertColumn(index++, platform::LoadString(column.text_id), win::kLvcfmtLeft, column.width);
  Fill();
  MoveArrow(0);
  if (IsRecordingKind(kind_)) Sort();
  list_.ItemsChanged();
  return result;
}

void TRecordingSelectDlg::Fill() {
  win::Windows().BeginWaitCursor();
  std::string prefix = folder_;
  // The folder may come with or without its closing slash; the prefix has exactly the one it
  // needs, as the file names are appended directly.
  if (prefix.empty() || prefix.back() != '/') prefix += '/';

  const std::vector<std::string> names = SortedFileNames(prefix);
  const std::string validated_mark = platform::LoadString(kIdsValidated);
  const std::string vexa_mark = platform::LoadString(kIdsVexa);
  for (const MatchedFile& file : MatchingFiles(names, kind_, filter_.GetCurSel())) {
    const std::string& name = file.name;
    const NameParts& parts = file.parts;
    Entry entry;
    // "SmithV12S-.QRS" shows as "Smith": base has 10 bytes, the code 5. KEKG files keep their full
    // name, because their extensions differ.
    entry.name =
        kind_ == tools::kPickKekg ? name : parts.base.substr(0, parts.base.size() - parts.code.size());
    entry.validated = file.validated ? validated_mark : "-";
    entry.vexa = file.vexa ? vexa_mark : "-";
    // The file as found, so that a lower-case extension or a status code is kept; CMP files
    // are named without their extension, as their callers add it.
    entry.path = prefix + (kind_ == tools::kPickCmp ? parts.base : name);
    std::string date;
    struct stat st {};
    // If the file has vanished or cannot be queried, it is still listed, with an empty date.
    if (::stat((prefix + name).c_str(), &st) == 0) {
      // Seconds and nanoseconds joined in one number, so two files saved within the same second
      // still sort by time.
      entry.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
      date = DateText(st);
    }
    InsertEntry(std::move(entry), date);
  }
  list_.ItemsChanged();
  win::Windows().EndWaitCursor();
}

void TRecordingSelectDlg::InsertEntry(Entry entry, const std::string& date) {
  // The item goes in at the top, so files filled in as a, b, c stand as c, b, a until they are
  // sorted.
  const int item = list_.InsertItem(0, entry.name, IsRecordingKind(kind_) ? 0 : -1);
  // The size before push_back is the index the entry is about to get, so the push at the end must
  // not be skipped or moved above this line.
  list_.SetItemData(item, entries_.size());
  list_.SetCheck(item, false);
  list_.SetItemText(item, 1, date);
  if (IsRecordingKind(kind_)) list_.SetItemText(item, 2, entry.validated);
  if (kind_ == tools::kPickRecordingsVexa) list_.SetItemText(item, 3, entry.vexa);
  entries_.push_back(std::move(entry));
}

void TRecordingSelectDlg::Refill() {
  list_.DeleteAllItems();
  // The ticks vanish with the items. entries_ keeps its old content, and new items count on from
  // its size: after 3 entries the next fill starts at index 3.
  results_.clear();
  Fill();
  // Writes folder_text_ to the dialog, which matters after OnBrowse has changed it.
  UpdateData(false);
}

void TRecordingSelectDlg::OnFilterChanged() { Refill(); }

void TRecordingSelectDlg::OnBrowse() {
  const std::optional<std::string> chosen =
      win::CurrentPrompt().ChooseFolder(platform::LoadString(kIdsBrowseTitle), folder_);
  // Cancelling the folder prompt leaves the list and its ticks as they are.
  if (!chosen) return;
  std::string folder = *chosen;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Closing slashes were removed, but a lone "/" is kept as the root: "/data//" becomes "/data".
  folder_ = folder;
  folder_text_ = folder;
  Refill();
}

void TRecordingSelectDlg::SetAllChecks(bool checked) {
  // Acts on the items in the list, so files held back by the filter are not ticked.
  for (int item = 0; item < list_.GetItemCount(); ++item) list_.SetCheck(item, checked);
}

void TRecordingSelectDlg::OnTickAll() { SetAllChecks(true); }
void TRecordingSelectDlg::OnUntickAll() { SetAllChecks(false); }

void TRecordingSelectDlg::MoveArrow(int column) {
  // A click on the column that has the arrow reverses the direction; another column starts again
  // with direction 1 and the old one loses its arrow. Clicking 0, 0, 1 after opening gives
  // directions 0, 1, 1.
  if (column == arrow_column_) {
    sort_direction_ = sort_direction_ == 1 ? 0 : 1;
  } else {
    sort_direction_ = 1;
    list_.SetColumnImage(arrow_column_, -1);
  }
  list_.SetColumnImage(column, sort_direction_ == 1 ? 0 : 1);
  arrow_column_ = column;
  sort_column_ = column;
}

void TRecordingSelectDlg::OnColumnClick(int column) {
  if (column < 0 || column >= list_.GetColumnCount()) return;
  MoveArrow(column);
  if (IsRecordingKind(kind_)) Sort();
}

void TRecordingSelectDlg::Sort() {
  // The callback receives the items' data, that is indexes into entries_, not row numbers.
  list_.SortItems([this](uintptr_t a, uintptr_t b) { return Compare(a, b); });
  list_.ItemsChanged();
}

// A consistent order for a stable sort: items that compare equal keep their order.
int TRecordingSelectDlg::Compare(uintptr_t a, uintptr_t b) const {
  if (a >= entries_.size() || b >= entries_.size()) return 0;
  const Entry& x = entries_[a];
  const Entry& y = entries_[b];
  const bool up = sort_direction_ == 1;
  switch (sort_column_) {
    case 0: {
      const int order = CompareNoCase(x.name, y.name);
      // Direction 1 means A to Z for names, but the newest file first for dates and the marked
      // files first in the status columns, which is why the other cases negate the opposite way.
      return up ? order : -order;
    }
    case 1: {
      // The stored time, not the shown text: the text may not read back, and has no sub-seconds.
      const int order = x.modified_ns < y.modified_ns ? -1 : (y.modified_ns < x.modified_ns ? 1 : 0);
      return up ? -order : order;
    }
    case 2:
    case 3: {
      const int order =
          sort_column_ == 2 ? CompareNoCase(x.validated, y.validated) : CompareNoCase(x.vexa, y.vexa);
      // "-" sorts before the letters of the marks, so negating the order puts the marked files on
      // top in direction 1.
      return up ? -order : order;
    }
    default:
      return 0;
  }
}

bool TRecordingSelectDlg::OnNotify(const win::NotifyHeader& header, win::LResult* result) {
  if (header.id_from == kListId &&
      (header.code == TPickListCtrl::kColumnClick || header.code == win::kNmDblClk)) {
    // For both codes the header is part of an NmListView; the cast must stay behind the test on id
    // and code, as other notifications may carry a different structure.
    const auto& nm = reinterpret_cast<const win::NmListView&>(header);
    if (header.code == TPickListCtrl::kColumnClick) {
      OnColumnClick(nm.sub_item);
    } else {
      list_.ToggleCheckFromUser(nm.item);
    }
    return true;
  }
  return win::Dialog::OnNotify(header, result);
}

void TRecordingSelectDlg::OnOK() {
  // Gathers the paths in the order shown, and before the base class ends the dialog, while the
  // list can still be read. With nothing ticked the result is empty and the dialog still closes
  // with OK.
  results_.clear();
  for (int item = 0; item < list_.GetItemCount(); ++item) {
    const uintptr_t index = list_.GetItemData(item);
    if (list_.GetCheck(item) && index < entries_.size()) results_.push_back(entries_[index].path);
  }
  win::Dialog::OnOK();
}

tools::PickResult RunRecordingSelectDlg(win::Window* parent, const std::string& title,
                                        const std::string& folder, int kind) {
  TRecordingSelectDlg dialog(title, folder, kind, parent);
  tools::PickResult result;
  result.ok = dialog.DoModal() == win::kIdOk;
  // The paths are taken while the dialog object still exists. After a cancel they stay empty, so
  // callers tell that from an empty choice by ok.
  if (result.ok) result.paths = dialog.Results();
  return result;
}

gfx::Bitmap LoadRecordingSelectPicture(int id) {
  switch (id) {
    case TRecordingSelectDlg::kRecordingIconId:
      return PictureFromRows(kRecordingPicture, 16, false);
    case TRecordingSelectDlg::kPdfIconId:
      return PictureFromRows(kPdfPicture, 16, false);
    case TRecordingSelectDlg::kArrowDirection1Id:
      return PictureFromRows(kArrowUp, 8, false);
    case TRecordingSelectDlg::kArrowDirection0Id:
      return PictureFromRows(kArrowUp, 8, true);
    default:
      return {};
  }
}

// Resources

namespace {

using win::ControlKind;
using win::DialogTemplate;
using D = TRecordingSelectDlg;

// Each row holds the id, the English and the German text. kIdsValidated and kIdsVexa serve twice,
// as the column's heading and as the mark in its cells, so changing one changes both.
constexpr platform::TextRow kRecordingSelectTexts[] = {
    {D::kIdsValidated, "Validated", "Validiert"},
    {D::kIdsVexa, "Vexa", "Vexa"},
    {D::kIdsFilterValidated, "validated", "Validiert"},
    {D::kIdsFilterNotValidated, "not validated", "Nicht validiert"},
    {D::kIdsFilterVexa, "Vexa", "Vexa"},
    {D::kIdsFilterNotVexa, "not Vexa", "Nicht Vexa"},
    {D::kIdsRawFilesColumn, "Raw Files", "RAW-Dateien"},
    {D::kIdsAhaFilesColumn, "AHA Files", "AHA-Dateien"},
    {D::kIdsCmpFilesColumn, "CMP Files", "CMP-Dateien"},
    {D::kIdsKekgFilesColumn, "KEKG Files", "KEKG-Dateien"},
};

constexpr win::DialogRow kSelect{D::kTemplateId, "Select files", "Dateien wählen", 400, 250};
// The label "&Show:" stands directly before the combo box because a label's access key moves to
// the control after it. The letters behind "&" must stay distinct within each language.
constexpr win::ControlRow kSelectControls[] = {
    {-1, ControlKind::kStatic, "Folder:", "Ordner:", 7, 9, 35, 10},
    {D::kFolderTextId, ControlKind::kEdit, "", "", 45, 7, 290, 12, win::kEsReadOnly},
    {D::kBrowseId, ControlKind::kPushButton, "&Browse...", "&Durchsuchen...", 340, 6, 53, 14},
    {-1, ControlKind::kStatic, "&Show:", "&Zeigen:", 7, 25, 35, 10},
    {D::kFilterId, ControlKind::kComboDropList, "All files", "Alle Dateien", 45, 23, 120, 14},
    {D::kListId, ControlKind::kListView, "", "", 7, 41, 386, 182, win::kLvsReport | win::kLvsShowSelAlways},
    {D::kTickAllId, ControlKind::kPushButton, "&Tick all", "Alle &markieren", 7, 229, 60, 14},
    {D::kUntickAllId, ControlKind::kPushButton, "&Untick all", "&Keine markieren", 71, 229, 60, 14},
    {win::kIdOk, ControlKind::kDefPushButton, "OK", "OK", 289, 229, 50, 14},
    {win::kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 343, 229, 50, 14},
};

constexpr win::DialogEntry kRecordingSelectDialogs[] = {
    {kSelect, kSelectControls},
};

}  // namespace

// Has to run before the dialog is created, since the dialog finds its template and its texts by
// id.
void AddRecordingSelectResources(platform::ResourcePack& pack) {
  pack.AddTexts(kRecordingSelectTexts);
  win::Templates().Add(pack, kRecordingSelectDialogs);
}
