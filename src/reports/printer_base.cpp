/*
 * Prints the frame of a report page and gives derived parts the tools to draw inside it.
 * GetPageCount checks the selection before it paginates, PrepareDC fits the page to the device,
 * and PrintPage draws the header and then the footer. Block coordinates gain offsets and margins
 * and become 0.01 mm for lines or twips for text, so the canvas has to be in the matching mapping
 * mode. The offsets are shared state that no drawing step restores: after the footer they still
 * point at the footer, so content drawn next must set its own.
 */
#include "reports/printer_base.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "common/number_formatter.h"
#include "common/time_formatter.h"
#include "document/patient_birth_date.h"
#include "document/patient_data.h"
#include "document/profile_keys.h"
#include "document/record_format.h"
#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/language_locale.h"
#include "platform/locale.h"
#include "platform/resources.h"
#include "reports/print_part_table.h"
#include "reports/report_part_resources.h"
#include "reports/reports_context.h"
#include "views/ecg_strip_painter.h"
#include "views/preset_font.h"

namespace {

// The decimal value of a margin text in inches, as 0.01 mm; 0 when the text holds no number.
int MarginFromText(const std::string& stored) {
  // A German user writes a decimal comma: "0,5" is half an inch, not none.
  std::string text = stored;
  // The comma is replaced only when the text has no point. In "1,234.5" it stays, parsing stops
  // there, and the result is 1 inch, or 2540.
  if (const size_t comma = text.find(','); comma != std::string::npos && text.find('.') == std::string::npos)
    text[comma] = '.';
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  double inches = 0.0;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over first.
  // Text after the number is ignored: "0.5 in" gives 1270.
  if (first != last && *first == '+') ++first;
  const std::from_chars_result result = std::from_chars(first, last, inches);
  // from_chars also reads "inf" and "nan" as numbers, so the finite check is needed besides the
  // error code.
  if (result.ec != std::errc() || !std::isfinite(inches)) return 0;
  const double value = std::trunc(inches * 2540.0);
  // The bound keeps the conversion to int defined. Negative margins within it pass through.
  if (value > 1e8 || value < -1e8) return 0;
  return static_cast<int>(value);
}

// Counts code points, so that an apostrophe before an umlaut is still a short text.
size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  // UTF-8 continuation bytes have the top bits 10 and are not counted: an apostrophe with two
  // umlauts is five bytes but three characters.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

gfx::Color ColourOfNumber(int number) {
  const auto& table = CECGStripPainter::kDisplayColours;
  // A number outside the table gives black, so a damaged setting still prints visibly.
  if (number < 0 || number >= static_cast<int>(table.size())) return 0x000000;
  return table[static_cast<size_t>(number)];
}

// The printable height of a printer in 0.01 mm; nullopt for the PDF export, which records on a
// reference canvas rather than on its A4 page, and for a device that gives no size.
std::optional<int64_t> PrintableHeight(const gfx::Canvas& dc, bool pdf_export) {
  if (pdf_export) return std::nullopt;
  const int dpi = dc.GetDeviceCaps(gfx::DeviceCap::kLogPixelsY);
  const int height_px = dc.GetDeviceCaps(gfx::DeviceCap::kVertRes);
  if (dpi <= 0 || height_px <= 0) return std::nullopt;
  // The product is formed in 64 bits before the division. At 600 dpi, 6600 pixels give 6600 * 2540
  // / 600 = 27940.
  return int64_t{height_px} * 2540 / dpi;
}

}  // namespace

const platform::Locale& PrintLocale() {
  if (const platform::Locale* locale = reports::Context().print_locale) return *locale;
  // The report's words and its letter are in the program's language; the desktop's locale may
  // be another (or none), and a page must not mix two ways of writing a date.
  return platform::LanguageLocale();
}

void SetPrintLocale(const platform::Locale* locale) { reports::Context().print_locale = locale; }

// The product's name stays; the kind of report it names speaks the report's language, as the
// pages' other words do. The version is the program's own.
std::string TPrinter::ProgramText() {
  std::string version;
  {
    // The program's own resources are in force only inside this block. It has to end before the
    // name is loaded below, which comes from the report's language.
    const platform::ScopedExeResources own_resources;
    version = platform::LoadString(kVersionString);
  }
  return platform::LoadString(kProgramNameString) + " V " + version;
}

TPrinter::DrawStep::DrawStep(gfx::Canvas& dc)
    : dc_(dc), pen_(dc.GetPen()), font_(dc.GetFont()), map_mode_(dc.GetMapMode()) {}

// Runs on every way out of a drawing function, early returns included. Offsets are not part of
// what it restores.
TPrinter::DrawStep::~DrawStep() {
  dc_.SelectPen(pen_);
  dc_.SelectFont(font_);
  dc_.SetMapMode(map_mode_);
}

TPrinter::TPrinter() = default;

TPrinter::TPrinter(int full_header, CZK470Doc* doc, int own_command, TReportValues* report_values)
    : full_header_(full_header), doc_(doc), own_command_(own_command), report_values_(report_values) {
  title_ = platform::LoadString(kTitleString);
  int font_scale = 1;
  if (doc_ != nullptr) {
    const SettingsStore& settings = doc_->GetSettings();
    // Only the left margin is capped. Both margins are kept in 0.01 mm and in twips, so a change
    // to one form has to be made in the other too.
    left_margin_ = std::min(MarginFromText(settings.Text(SettingKey::kSetupMarginsLeft)), kMaxLeftMargin);
    top_margin_ = MarginFromText(settings.Text(SettingKey::kSetupMarginsTop));
    font_scale = settings.Int(SettingKey::kSetupFontSize);
  }
  left_margin_twips_ = HimetricToTwips(left_margin_);
  top_margin_twips_ = HimetricToTwips(top_margin_);
  preset_font_ = std::make_unique<CPresetFont>(font_scale);
}

// Defined here because the header only declares CPresetFont, and the unique_ptr needs the complete
// type to delete it.
TPrinter::~TPrinter() = default;

int TPrinter::GetPageCount(win::CPrintInfo& info) {
  page_count_ = 0;
  if (!IsSelected()) return 0;
  // Set before Paginate, so a part that does not override it counts as one page, while an override
  // can replace the value. An unselected part returns 0 without being laid out.
  page_count_ = 1;
  Paginate(info);
  return page_count_;
}

// A part that names no command of its own prints whenever a job asks it: never nothing by omission.
bool TPrinter::IsSelected() const {
  return doc_ != nullptr && (own_command_ < 0 || IsPartSelected(own_command_));
}

// A direct match needs neither a table row nor a document. Every other case needs both, and a
// command without a row is not selected.
bool TPrinter::IsPartSelected(int own_command) const {
  if (command_ == own_command) return true;
  const TPrintPartRow* row = FindPrintPart(own_command);
  return row != nullptr && doc_ != nullptr && IsPrintPartSelected(*row, command_, doc_->GetSettings());
}

void TPrinter::PrepareDC(gfx::Canvas& dc, win::CPrintInfo&) { FitPage(dc); }

void TPrinter::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int) {
  // Elements built without a document have nothing to put in a frame.
  if (doc_ == nullptr || preset_font_ == nullptr) return;
  PrintHeader(dc, info);
  PrintFooter(dc, info);
}

void TPrinter::Cleanup(gfx::Canvas*, win::CPrintInfo&) {}

void TPrinter::Paginate(const win::CPrintInfo&) {}

int TPrinter::XToPage(int x) const { return left_margin_ + x_offset_ + x; }

// Block y grows downward and page y upward, hence the minus. With a top margin of 1000 and an
// offset of 25500, y = 100 becomes -26600.
int TPrinter::YToPage(int y) const { return -(top_margin_ + y_offset_ + y); }

// Each term is converted and truncated by itself, so the result can differ by a twip or two from
// converting the sum. Text and lines at the same block position may be that far apart.
int TPrinter::XToTwips(int x) const {
  return HimetricToTwips(x_offset_) + HimetricToTwips(x) + left_margin_twips_;
}

int TPrinter::YToTwips(int y) const {
  return -HimetricToTwips(y_offset_) - HimetricToTwips(y) - top_margin_twips_;
}

int TPrinter::HimetricToTwips(int value) {
  // 1440 twips per inch, 2540 hundredths of a millimetre per inch; exact, truncated toward zero.
  return static_cast<int>(static_cast<int64_t>(value) * 1440 / 2540);
}

void TPrinter::PrintText(gfx::Canvas& dc, std::string_view text, int left, int top, int right, int bottom,
                         uint32_t format) {
  gfx::Rect rect{left, top, right, bottom};
  // A single line wider than its box prints smaller rather than losing its ends, down to 65 % of
  // its size; beyond that it is cut as before.
  const int box = std::abs(right - left);
  // The text is measured in the canvas's current mapping mode, so the box must be in the same
  // unit. TextBox passes twips and expects the twips mode. Formats without the single-line flag
  // are drawn as they are, never shrunk.
  if ((format & gfx::kDtSingleLine) == 0 || box <= 0 || dc.GetTextExtent(text).cx <= box) {
    dc.DrawText(text, rect, format);
    return;
  }
  const gfx::Font font = ShrinkFontToFit(dc, text, box);
  dc.DrawText(text, rect, format);
  dc.SelectFont(font);
}

gfx::Font TPrinter::ShrinkFontToFit(gfx::Canvas& dc, std::string_view text, int room) {
  const gfx::Font font = dc.GetFont();
  gfx::Font smaller = font;
  // Each step is taken from the original size, so the reductions do not compound. The first step
  // applies even to a text that already fits, so callers measure beforehand, as PrintText does.
  for (int percent = 95; percent >= 65; percent -= 5) {
    smaller.height = font.height * percent / 100;
    smaller.width = font.width * percent / 100;
    dc.SelectFont(smaller);
    if (dc.GetTextExtent(text).cx <= room) break;
  }
  return font;
}

void TPrinter::PrintResText(gfx::Canvas& dc, int string_id, int left, int top, int right, int bottom,
                            uint32_t format) {
  scratch_text_ = platform::LoadString(string_id);
  PrintText(dc, scratch_text_, left, top, right, bottom, format);
}

const std::string& TPrinter::IntToText(int value) {
  number_text_ = std::to_string(value);
  return number_text_;
}

const std::string& TPrinter::FixedToText(double value, int decimals) {
  // An infinite or NaN value has no whole part and fraction to take apart, so its text is returned
  // as it was formatted.
  if (!std::isfinite(value)) {
    fixed_text_ = document::FormatFixedPoint(value, decimals);
    return fixed_text_;
  }
  // The magnitude is formatted first and the sign added last, so that dropping the zero works
  // alike for both signs: -0.5 with one decimal goes from "0.5" to ".5" to "-.5". With -0.04 the
  // text is "0.0", which has no digit above zero and gets no sign.
  const std::string text = document::FormatFixedPoint(std::fabs(value), decimals);
  const size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  if (whole == "0") whole.clear();
  fixed_text_ = whole + TNumberFormatter::ForCurrentLanguage().decimal + fraction;
  // A value that rounds to zero has no sign to show.
  if (value < 0 && text.find_first_of("123456789") != std::string::npos) fixed_text_.insert(0, "-");
  return fixed_text_;
}

std::string TPrinter::MeasureText(double value, TNumberFormatter::Separators separators) {
  if (value == 0.0) return {};
  std::string text = TPatientData::FormatNumber(value, 5);
  // Dropping the last four of five decimals leaves one, cut and not rounded: "58.56000" becomes
  // "58.5". A text shorter than four characters becomes empty.
  text.erase(text.size() >= 4 ? text.size() - 4 : 0);
  return TNumberFormatter::WithDecimalMark(std::move(text), separators);
}

void TPrinter::CleanText(std::string& text) {
  if (!text.empty() && text.front() == '\'' && CharacterCount(text) < 4) {
    text.clear();
    return;
  }
  // The length is given so that the view holds exactly the two control characters to search for.
  const size_t cut = text.find_first_of(std::string_view("\x01\x13", 2));
  if (cut != std::string::npos) text.erase(cut);
}

bool TPrinter::IsMonochromeJob() { return IsMonochromePrinting(); }

bool TPrinter::IsPdfExport() { return IsEmfRecording(); }

gfx::Color TPrinter::CodeColour(int code) const {
  if (doc_ == nullptr) return 0x000000;
  // The setting holds a number that indexes the display colour table, not a colour value.
  // SettingColour takes such a number directly.
  return ColourOfNumber(doc_->GetSettings().Color(code));
}

gfx::Color TPrinter::SettingColour(int colour_number) const { return ColourOfNumber(colour_number); }

// The argument order is x0, x1, y0, y1, while PrintText takes left, top, right, bottom. Swapping
// the middle two compiles but misplaces the text.
void TPrinter::TextBox(gfx::Canvas& dc, std::string_view text, int x0, int x1, int y0, int y1,
                       uint32_t format) {
  PrintText(dc, text, XToTwips(x0), YToTwips(y0), XToTwips(x1), YToTwips(y1), format);
}

void TPrinter::ResTextBox(gfx::Canvas& dc, int string_id, int x0, int x1, int y0, int y1, uint32_t format) {
  PrintResText(dc, string_id, XToTwips(x0), YToTwips(y0), XToTwips(x1), YToTwips(y1), format);
}

void TPrinter::SelectPresetFont(gfx::Canvas& dc, int kind, int weight) {
  if (preset_font_ == nullptr) return;
  // When no font comes back, the canvas keeps the one it has, and text is still drawn with that.
  if (const gfx::Font* font = preset_font_->SelectScaled(kind, weight)) dc.SelectFont(*font);
}

// Uses the pen selected by the caller and needs the 0.01 mm mode. Lines of a block are therefore
// drawn before the switch to twips, or after switching back.
void TPrinter::Line(gfx::Canvas& dc, int x0, int y0, int x1, int y1) {
  dc.MoveTo(XToPage(x0), YToPage(y0));
  dc.LineTo(XToPage(x1), YToPage(y1));
}

void TPrinter::Frame(gfx::Canvas& dc, int x0, int y0, int x1, int y1) {
  dc.Rectangle(XToPage(x0), YToPage(y0), XToPage(x1), YToPage(y1));
}

std::string TPrinter::DateText(double ole_days, bool with_date, bool with_time) const {
  const std::optional<platform::LocalDateTime> local =
      document::ToLocalDateTime(platform::OleDateTime{0, ole_days});
  // A value that cannot be converted gives an empty text, not a made-up date.
  if (!local) return {};
  const platform::Locale& locale = PrintLocale();
  std::string text;
  if (with_date) text = locale.FormatShortDate(local->year, local->month, local->day);
  if (with_time) {
    if (!text.empty()) text += ' ';
    text += locale.FormatTime(local->hour, local->minute, local->second);
  }
  return text;
}

void TPrinter::PrintHeader(gfx::Canvas& dc, win::CPrintInfo&) {
  if (doc_ == nullptr || preset_font_ == nullptr) return;
  DrawStep step(dc);
  // The header belongs at the margin corner, so offsets left by an earlier block are cleared
  // first.
  SetOffset(0, 0);
  dc.SelectPen(thick_pen_);
  Frame(dc, 0, 0, 18500, full_header_ != 0 ? 2900 : 1250);
  Line(dc, 0, 550, 18500, 550);

  dc.SetMapMode(gfx::MapMode::kTwips);
  const TRecordingData& recording = doc_->GetRecordingData();
  const TPatientData& patient = doc_->GetPatientData();
  SelectPresetFont(dc, 8, 1);
  TextBox(dc, doc_->GetSettings().Text(SettingKey::kUserName), 500, 15000, 0, 550, kLeftText);
  // Date and time are stored as separate values, so each call formats only its own half.
  const std::string start = DateText(recording.start_date.days, true, false) + " " +
                            DateText(recording.start_time.days, false, true);
  TextBox(dc, start, 0, 18000, 0, 550, kRightText);

  SelectPresetFont(dc, 7, 0);
  ResTextBox(dc, kIdsLabelName, 500, 6000, 700, 1200, kLeftText);
  TextBox(dc, ":", 2600, 2700, 700, 1200, kLeftText);
  // The full header gives the patient number a row of its own. The short one has a single row
  // below the rule and puts the number in its right half, where the value follows after the early
  // return's check.
  if (full_header_ != 0) {
    ResTextBox(dc, kIdsLabelPatientNumber, 500, 6000, 1200, 1700, kLeftText);
    TextBox(dc, ":", 2600, 2700, 1200, 1700, kLeftText);
    ResTextBox(dc, kIdsLabelSex, 500, 6000, 1700, 2200, kLeftText);
    TextBox(dc, ":", 2600, 2700, 1700, 2200, kLeftText);
  } else {
    ResTextBox(dc, kIdsLabelPatientNumber, 9250, 18000, 700, 1200, kLeftText);
    TextBox(dc, ":", 11450, 11550, 700, 1200, kLeftText);
  }
  {
    const gfx::Font previous = dc.GetFont();
    SelectPresetFont(dc, 8, 1);
    TextBox(dc, patient.surname + " " + patient.first_name, 2900, 9000, 700, 1200, kLeftText);
    dc.SelectFont(previous);
  }
  if (full_header_ == 0) {
    const gfx::Font previous = dc.GetFont();
    SelectPresetFont(dc, 8, 1);
    TextBox(dc, patient.patient_id, 11750, 18000, 700, 1200, kLeftText);
    dc.SelectFont(previous);
    return;
  }
  HeaderValues(dc);
}

// Continues PrintHeader and relies on it: the document is already checked, the twips mode and zero
// offset are set, and its DrawStep restores the canvas.
void TPrinter::HeaderValues(gfx::Canvas& dc) {
  const TRecordingData& recording = doc_->GetRecordingData();
  const TPatientData& patient = doc_->GetPatientData();
  SelectPresetFont(dc, 8, 1);
  TextBox(dc, patient.patient_id, 2900, 9000, 1200, 1700, kLeftText);
  std::string birth;
  if (const auto local = document::EnteredBirthDate(patient, recording.start_date, doc_->GetClock()))
    birth = TTimeFormatter(PrintLocale()).FormatDateFullYear(local->year, local->month, local->day);
  TextBox(dc, birth, 11900, 14000, 700, 1200, kLeftText);
  TextBox(dc, patient.station, 16000, 18000, 700, 1200, kLeftText);

  SelectPresetFont(dc, 7, 0);
  TextBox(dc, recording.analysis_engine, 16000, 18450, 2200, 2700, kLeftText);
  // Codes outside the three known ones print no sex rather than some unrelated string.
  const std::string sex =
      patient.sex >= 0 && patient.sex <= 2 ? platform::LoadString(kIdsSexNone + patient.sex) : std::string();
  TextBox(dc, sex, 2900, 9000, 1700, 2200, kLeftText);

  constexpr int kRowTop[] = {700, 1200, 1700, 2200};
  constexpr int kColumn2Labels[] = {kIdsLabelBirthDate, kIdsLabelAge, kIdsLabelPacemaker, kIdsLabelProgram};
  for (int row = 0; row < 4; ++row) {
    ResTextBox(dc, kColumn2Labels[row], 9500, 13500, kRowTop[row], kRowTop[row] + 500, kLeftText);
    TextBox(dc, ":", 11600, 11700, kRowTop[row], kRowTop[row] + 500, kLeftText);
  }
  // Without a birth date there is no age to give, and no unit after it.
  std::string age = document::EnteredAgeText(patient, recording.start_date, doc_->GetClock());
  if (!age.empty()) age += " " + platform::LoadString(kIdsYears);
  TextBox(dc, age, 11900, 14000, 1200, 1700, kLeftText);
  const std::string pacemaker = patient.pacemaker == 0 || patient.pacemaker == 1
                                    ? platform::LoadString(kIdsPacemakerNo + patient.pacemaker)
                                    : std::string();
  TextBox(dc, pacemaker, 11900, 14000, 1700, 2200, kLeftText);
  TextBox(dc, recording.analysing_program, 11900, 15000, 2200, 2700, kLeftText);

  constexpr int kColumn3Labels[] = {kIdsLabelStation, kIdsLabelWeight, kIdsLabelHeight, kIdsLabelEngine};
  for (int row = 0; row < 4; ++row) {
    ResTextBox(dc, kColumn3Labels[row], 14500, 16500, kRowTop[row], kRowTop[row] + 500, kLeftText);
    TextBox(dc, ":", 15700, 15800, kRowTop[row], kRowTop[row] + 500, kLeftText);
  }
  const int units = doc_->GetSettings().Int(SettingKey::kUnits);
  const auto measure = [&](double value, int metric_unit, int imperial_unit) -> std::string {
    // Zero means nothing was entered and prints a dash. The unit setting only chooses the word
    // after the number, which is not converted; a setting other than 0 or 1 leaves the unit out.
    if (value == 0.0) return "-";
    const std::string text = MeasureText(value, TNumberFormatter::ForCurrentLanguage());
    if (units == 0) return text + " " + platform::LoadString(metric_unit);
    if (units == 1) return text + " " + platform::LoadString(imperial_unit);
    return text;
  };
  TextBox(dc, measure(patient.weight, kIdsWeightKg, kIdsWeightLb), 16000, 18000, 1200, 1700, kLeftText);
  TextBox(dc, measure(patient.height, kIdsHeightCm, kIdsHeightIn), 16000, 18000, 1700, 2200, kLeftText);
}

TPrinter::PageFit TPrinter::FitToDevice(const gfx::Canvas& dc) const {
  const std::optional<int64_t> printable = PrintableHeight(dc, IsPdfExport());
  if (!printable) return {};
  const int64_t page = int64_t{top_margin_} + kFooterTop + kFooterHeight;
  // With a top margin of 1000 the page ends at 27050. A printable height of 26500 lacks 550, which
  // the lift alone covers.
  const int64_t lacking = page - *printable;
  if (lacking <= 0) return {};
  PageFit fit;
  fit.lift = static_cast<int>(std::min<int64_t>(lacking, std::max(top_margin_, 0)));
  if (lacking == fit.lift) return fit;
  // With a printable height of 25000 the same page lacks 2050 and the lift gives 1000. A
  // true-scale page then moves its footer top to 25000 + 1000 - 1000 - 550 = 24450, with the clamp
  // holding it between 0 and the A4 place. Any other page is scaled to 25000 / 26050, or 959
  // thousandths.
  if (KeepsTrueScale()) {
    fit.footer_top = static_cast<int>(
        std::clamp<int64_t>(*printable + fit.lift - top_margin_ - kFooterHeight, 0, kFooterTop));
    return fit;
  }
  // Rounded down, so that the footer ends inside the printable area.
  fit.scale =
      static_cast<int32_t>(std::max<int64_t>(1, *printable * gfx::Canvas::kTrueScale / (page - fit.lift)));
  return fit;
}

void TPrinter::FitPage(gfx::Canvas& dc) const {
  if (doc_ == nullptr) return;
  const PageFit fit = FitToDevice(dc);
  // A page that needs no fitting also gets its values set here, which undoes a scale or origin
  // left on the canvas by an earlier page.
  if (dc.GetPageScale() != fit.scale) dc.SetPageScale(fit.scale);
  // In device pixels, so that every mapping mode a part selects moves alike.
  const int lift_px =
      static_cast<int>(int64_t{fit.lift} * fit.scale * dc.GetDeviceCaps(gfx::DeviceCap::kLogPixelsY) /
                       (int64_t{gfx::Canvas::kTrueScale} * 2540));
  if (dc.GetViewportOrg() != gfx::Point{0, -lift_px}) dc.SetViewportOrg(0, -lift_px);
}

int TPrinter::PagesOnDevice(const gfx::Canvas&, int pages) { return pages; }

void TPrinter::PrintFooter(gfx::Canvas& dc, win::CPrintInfo& info) {
  if (doc_ == nullptr || preset_font_ == nullptr) return;
  DrawStep step(dc);
  // Coordinates below count from the footer's top. FooterTop uses the same fit as FitPage, so the
  // footer follows the page when a true-scale part has to move it up.
  SetOffset(0, FooterTop(dc));
  dc.SelectPen(thick_pen_);
  Line(dc, 0, 0, 18500, 0);

  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 7, 0);
  // Each IntToText call reuses the number buffer: copy the first before the second.
  std::string page = IntToText(info.current_page);
  page += "/" + IntToText(info.max_page);
  TextBox(dc, page, 17000, 18150, 100, 500, kRightText);

  TextBox(dc, ProgramText(), 5000, 13500, 0, 550, kCentredText);

  const platform::LocalDateTime now = doc_->GetClock().Now();
  const platform::Locale& locale = PrintLocale();
  // Rebuilt from the resource string on each page, so the time is not appended again and again.
  // GetTitle then returns the title with the last footer's time.
  title_ = platform::LoadString(kTitleString) + " " + locale.FormatShortDate(now.year, now.month, now.day) +
           " " + locale.FormatTime(now.hour, now.minute, now.second);
  TextBox(dc, title_, 300, 10000, 0, 550, kLeftText);
}
