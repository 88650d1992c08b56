/*
 * Shows the About box and answers version queries about the program and about libraries. The
 * dialog's constructor collects the texts, the data exchange ties them and the two child controls
 * to the template, and the start-up step then loads the logo and lends it to the frame that paints
 * it. The link control draws its own window text, and the same measured rectangle decides the
 * focus frame, the pointer shape and which clicks count. The version class is independent of the
 * dialog: a query by name has to come first, because the string values depend on its outcome.
 */
#include "core/dialogs/about_dlg.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/core_ids.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/dynamic_library.h"
#include "platform/ids.h"
#include "platform/io_error.h"
#include "platform/resources.h"
#include "win/data_exchange.h"
#include "win/messages.h"
#include "win/prompt.h"
#include "win/system_metrics.h"
#include "win/window.h"

namespace {

// The guard lives until the return value is built, so the string is looked up in the program's own
// resources, the only pack that holds the title and build texts.
std::string OwnString(int id) {
  platform::ScopedExeResources own;
  return platform::LoadString(id);
}

// The colour links have on the desktop.
constexpr gfx::Color kLinkColour = gfx::Rgb(0, 0, 238);
constexpr uint32_t kLinkFormat = gfx::kDtSingleLine | gfx::kDtNoPrefix | gfx::kDtLeft | gfx::kDtVCenter;

}  // namespace

// Logo frame

void CLogoFrame::OnPaint(gfx::Canvas& canvas, const gfx::Rect&) {
  if (logo_ == nullptr || GetParent() == nullptr) return;
  // The logo's top-left corner lies at the dialog's top-left corner; only the part under the
  // frame shows.
  const gfx::Rect in_dialog = GetWindowRectInParent();
  // The negative offset moves the logo's origin back to the dialog's corner: a frame at (20, 10)
  // draws the logo at (-20, -10), so its own top-left pixel shows logo pixel (20, 10).
  logo_->Draw(canvas, -in_dialog.left, -in_dialog.top);
}

// Link

bool CHyperLink::Open() const { return win::CurrentPrompt().OpenExternal(GetWindowText()); }

gfx::Font CHyperLink::LinkFont() const {
  gfx::Font font = GetFont();
  font.underline = true;
  return font;
}

// Centres one line of text vertically and cuts the result to the client area: a client height of
// 20 and a text height of 14 give top 3. Text taller than the client starts at the client's top
// instead of above it.
gfx::Rect CHyperLink::TextRect(const gfx::Canvas& canvas) const {
  const gfx::Rect client = GetClientRect();
  const gfx::Size extent = canvas.GetTextExtent(GetWindowText());
  const int top = client.top + std::max(0, (client.Height() - extent.cy) / 2);
  return {client.left, top, std::min(client.right, client.left + extent.cx),
          std::min(client.bottom, top + extent.cy)};
}

gfx::Rect CHyperLink::TextRect() {
  // Measured on the window's own canvas: the host's fonts decide how wide the address stands.
  win::ClientDc dc(*this);
  // The overload called next measures with whatever font is selected, so the link font must be set
  // first.
  dc->SelectFont(LinkFont());
  return TextRect(dc.Canvas());
}

void CHyperLink::OnPaint(gfx::Canvas& canvas, const gfx::Rect&) {
  const gfx::Rect client = GetClientRect();
  canvas.FillSolidRect(client, win::GetSysColor(win::SysColor::kBtnFace));
  // The link font stays selected until after the focus rectangle, which is measured on this
  // canvas. The old font, mode and colour are put back at the end for whoever uses the canvas
  // next.
  const gfx::Font old_font = canvas.SelectFont(LinkFont());
  const gfx::BkMode old_mode = canvas.SetBkMode(gfx::BkMode::kTransparent);
  const gfx::Color old_colour = canvas.SetTextColor(kLinkColour);
  gfx::Rect text = client;
  canvas.DrawText(GetWindowText(), text, kLinkFormat);
  if (win::Windows().GetFocus() == this) canvas.DrawFocusRect(TextRect(canvas));
  canvas.SetTextColor(old_colour);
  canvas.SetBkMode(old_mode);
  canvas.SelectFont(old_font);
}

void CHyperLink::OnLButtonDown(unsigned, gfx::Point point) { pressed_ = TextRect().Contains(point); }

void CHyperLink::OnLButtonUp(unsigned, gfx::Point point) {
  // A click counts only when both press and release hit the text; the flag is cleared either way,
  // so a later release cannot reuse an old press.
  const bool open = pressed_ && TextRect().Contains(point);
  pressed_ = false;
  if (open) (void)Open();
}

void CHyperLink::OnKeyUp(int virtual_key, unsigned, unsigned) {
  if (virtual_key == win::kVkSpace) (void)Open();
}

void CHyperLink::OnSetFocus(win::Window* old_focus) {
  win::StaticControl::OnSetFocus(old_focus);
  // The focus rectangle is part of the painting, so gaining or losing the focus needs a repaint.
  Invalidate();
}

void CHyperLink::OnKillFocus(win::Window*) { Invalidate(); }

win::CursorShape CHyperLink::PointerShapeAt(gfx::Point point) {
  return TextRect().Contains(point) ? win::CursorShape::kHand : win::CursorShape::kArrow;
}

// About box

CAboutDlg::CAboutDlg(std::string main_directory, win::Window* parent)
    : win::Dialog(kTemplateId, parent),
      main_directory_(std::move(main_directory)),
      version_(kBuiltInEngineVersion) {
  title_ = OwnString(core_ids::kIdsAppTitle);
  build_ = OwnString(core_ids::kIdsBuild);
  link_ = std::string(kWebAddress);
}

void CAboutDlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxControl(dx, kLogoId, logo_frame_);
  win::DdxControl(dx, kLinkId, link_control_);
  win::DdxText(dx, kVersionId, version_);
  win::DdxText(dx, kBuildId, build_);
  win::DdxText(dx, kTitleId, title_);
  // The link id is exchanged twice: once to bind the control, once for its text, which is the
  // address that painting and opening read back.
  win::DdxText(dx, kLinkId, link_);
}

bool CAboutDlg::OnInitDialog() {
  const bool result = win::Dialog::OnInitDialog();
  SetWindowText(GetWindowText() + " " + OwnString(core_ids::kIdsShortTitle));
  // The link takes the focus by Tab, as a button does; the dialog still starts on OK.
  link_control_.ModifyStyle(0, win::kWsTabStop);
  const std::string file = CZK470Doc::JoinPath(main_directory_, kLogoFile);
  try {
    CDIB logo;
    // Reading into a local keeps the member untouched when the read throws; the frame gets its
    // pointer only after a successful load.
    logo.Read(file);
    logo_ = std::move(logo);
    logo_loaded_ = true;
    has_palette_ = palette_.CreateFromDIB(logo_);
    logo_width_ = logo_.GetWidth();
    // A bitmap stored top-down has a negative height, so the size is kept as an absolute value.
    logo_height_ = std::abs(logo_.GetHeight());
    logo_frame_.SetLogo(&logo_);
    logo_frame_.Invalidate();
  } catch (const platform::IoError&) {
    // No logo: the frame stays empty.
  }
  if (win::Window* ok = GetDlgItem(win::kIdOk); result && ok != nullptr) {
    GotoDlgCtrl(ok);
    // False tells the dialog code that the focus has already been set, so it does not move it to
    // the first control.
    return false;
  }
  return result;
}

// Module version

bool CModuleVersion::GetFileVersionInfo(std::string_view module_name) {
  // Every query starts from a cleared block, so a failed one leaves no values of an earlier module
  // behind.
  fixed_ = FixedFileInfo{};
  language_ = 0;
  code_page_ = 1252;
  own_ = module_name.empty();
  if (!own_) return false;
  // Version 2.4.0.0 of build "2.04", US English in the Windows Latin-1 code page.
  fixed_.signature = kSignature;
  fixed_.struct_version = 0x00010000;
  // The high 16 bits hold the major number and the low 16 bits the minor one: 0x00020004 is 2.4.
  fixed_.file_version_ms = 0x00020004;
  fixed_.product_version_ms = 0x00020004;
  fixed_.file_os = 0x00040004;
  fixed_.file_type = 1;
  language_ = 0x0409;
  code_page_ = 1252;
  return fixed_.signature == kSignature;
}

std::string CModuleVersion::GetValue(std::string_view name) const {
  // Empty until a query with an empty module name has succeeded, and empty again after a query for
  // another module.
  if (!own_) return {};
  if (name == "FileVersion" || name == "ProductVersion") return OwnString(core_ids::kIdsBuild);
  if (name == "ProductName" || name == "FileDescription") return OwnString(core_ids::kIdsAppTitle);
  if (name == "CompanyName") return "KESTROVA AG";
  if (name == "InternalName") return OwnString(core_ids::kIdsShortTitle);
  return {};
}

std::optional<int> CModuleVersion::GetDllVersion(std::string_view library) {
  platform::DynamicLibrary module;
  if (!module.Open(std::string(library))) return std::nullopt;
  // The version record: size, major, minor, build number, platform id (five 32-bit fields).
  using DllGetVersionEntry = int(uint32_t*);
  auto* entry = module.Function<DllGetVersionEntry>("DllGetVersion");
  if (entry == nullptr) return std::nullopt;
  // The first field tells the library the record's size, 5 x 4 = 20 bytes, and must be set before
  // the call.
  uint32_t info[5] = {sizeof info, 0, 0, 0, 0};
  if (entry(info) != 0) return std::nullopt;
  // Major 5 and minor 81 give 581; the build number is ignored.
  return static_cast<int>(info[1] * 100 + info[2]);
}
