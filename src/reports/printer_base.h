#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/number_formatter.h"
#include "gfx/canvas.h"
#include "gfx/drawing_types.h"
#include "platform/ids.h"
#include "win/printing.h"

class CPresetFont;
class CZK470Doc;
class TFindingsDlg;
class TReportValues;

namespace platform {
class Locale;
}

// The locale of printed dates and clock times: the one a test sets, else that of the program's
// language (the language pack's), whatever the desktop's: German dd.mm.yyyy and a 24-hour clock,
// any other mm/dd/yyyy and the 12-hour clock of the English letter. Not owned; nullptr returns to
// the language's locale.
const platform::Locale& PrintLocale();
void SetPrintLocale(const platform::Locale* locale);

// The base of every report part and of the elements parts place on their pages (time axes, trend
// charts). Positions are 0.01 mm from the margin corner, y downward, relative to the offsets of
// the block being drawn; they become the device's 0.01 mm mode (y up) through XToPage / YToPage
// and the twips mode of text through XToTwips / YToTwips. Every drawing step restores the pen,
// font and mapping mode it found. Owns its preset font; the document, report values and dialogs
// belong to the print job. One thread at a time: the user-interface thread or the PDF export's
// worker.
class TPrinter {
 public:
  static constexpr int kWholeReportCommand = cmd::kPrintWholeReport;
  // DrawText formats of single-line text, vertically centred: left, centred, right.
  static constexpr uint32_t kLeftText = 0x24;
  static constexpr uint32_t kCentredText = 0x25;
  static constexpr uint32_t kRightText = 0x26;
  static constexpr double kTwipsPerCm = 566.9291338582677;
  // The footer's place on an A4 page and the height of its texts, in 0.01 mm.
  static constexpr int kFooterTop = 25500;
  static constexpr int kFooterHeight = 550;
  // The width of the header's frame, which the widest tables, charts and strips below it share.
  static constexpr int kBodyWidth = 18500;
  // The widest left margin an A4 sheet holds with the body and a right margin as wide: a wider
  // one would push the body's right edge off the paper. The print setup page says so.
  static constexpr int kMaxLeftMargin = (21000 - kBodyWidth) / 2;

  // Only for elements that an owning part positions: no document, no preset font, no margins.
  TPrinter();
  // own_command: the part's own print command (its kOwnCommand), by which the part table's rule
  // selects it; -1 for an element drawn inside a part's page.
  TPrinter(int full_header, CZK470Doc* doc, int own_command, TReportValues* report_values);
  virtual ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // The one page-count rule of every part: none unless the job prints the part (IsSelected), else
  // the pages its Paginate counts, one when it counts none of its own.
  int GetPageCount(win::CPrintInfo& info);
  // Fits the page to the device (FitPage).
  virtual void PrepareDC(gfx::Canvas& dc, win::CPrintInfo& info);
  // The base prints the page header and footer; parts call it first, then draw their content.
  // page counts from 1 within the part.
  virtual void PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page);
  virtual void Cleanup(gfx::Canvas* dc, win::CPrintInfo& info);
  // Lays out the part's pages and sets page_count_ (already 1, for a part of one page).
  virtual void Paginate(const win::CPrintInfo& info);
  // Whether the job prints the part: by the part table's rule for its own command, given a document
  // (a part without a command of its own: whenever a job asks it).
  virtual bool IsSelected() const;

  int XToPage(int x) const;
  int YToPage(int y) const;
  int XToTwips(int x) const;
  int YToTwips(int y) const;
  void PrintHeader(gfx::Canvas& dc, win::CPrintInfo& info);
  void PrintFooter(gfx::Canvas& dc, win::CPrintInfo& info);
  // How the A4 page meets a device whose printable area ends before the page's footer does
  // (Letter paper, a printer's margins). The page is lifted into its top margin by as much as it
  // lacks, at most the whole margin; where that is not enough, a page is printed smaller until its
  // footer ends where the printable area ends, and a page of true-scale ECG (KeepsTrueScale) keeps
  // its size, with the footer moved up to the printable area's end, and holds less. A4 and the PDF
  // export: neither lifted nor scaled.
  struct PageFit {
    int lift = 0;                             // 0.01 mm of the page
    int32_t scale = gfx::Canvas::kTrueScale;  // thousandths of true size
    int footer_top = kFooterTop;              // 0.01 mm below the margin corner
  };
  PageFit FitToDevice(const gfx::Canvas& dc) const;
  // Lifts and scales the device's page by FitToDevice; a part without a document (an element
  // drawn inside a page) leaves the device as its page has it.
  void FitPage(gfx::Canvas& dc) const;
  int PageLift(const gfx::Canvas& dc) const { return FitToDevice(dc).lift; }
  int FooterTop(const gfx::Canvas& dc) const { return FitToDevice(dc).footer_top; }
  // Whether the part's pages carry ECG at a paper speed and gain that a ruler measures: such a
  // page is never printed smaller.
  virtual bool KeepsTrueScale() const { return false; }
  // The part's page count on the device the job prints on, given the count for an A4 page: parts
  // whose pages hold less where the footer moves up give more.
  virtual int PagesOnDevice(const gfx::Canvas& dc, int pages);

  void SetCommand(int command) { command_ = command; }
  int GetCommand() const { return command_; }
  // Whether the job prints the part whose command is own_command, by the part table's rule: that
  // command or another of the part's own, or the whole report with the part's switch on (which
  // needs the document).
  bool IsPartSelected(int own_command) const;
  void SetFullHeader(int full_header) { full_header_ = full_header; }
  int GetFullHeader() const { return full_header_; }
  void SetOffset(int x, int y) {
    x_offset_ = x;
    y_offset_ = y;
  }
  int GetXOffset() const { return x_offset_; }
  int GetYOffset() const { return y_offset_; }
  void SetDialog(TFindingsDlg* dialog) { findings_ = dialog; }
  int GetLeftMargin() const { return left_margin_; }
  int GetTopMargin() const { return top_margin_; }
  int GetLeftMarginTwips() const { return left_margin_twips_; }
  int GetTopMarginTwips() const { return top_margin_twips_; }
  // Rewritten by the footer on every page.
  const std::string& GetTitle() const { return title_; }

  // The rectangle is in twips, as the callers convert it.
  void PrintText(gfx::Canvas& dc, std::string_view text, int left, int top, int right, int bottom,
                 uint32_t format);
  void PrintResText(gfx::Canvas& dc, int string_id, int left, int top, int right, int bottom,
                    uint32_t format);
  // Valid until the next call on this part.
  const std::string& IntToText(int value);
  // Fixed point without a leading zero (0.5 -> ".5", 12.5 -> "12.5"); negative values keep their
  // sign ("-.5"). The mark is the language's: ",5" in German. Valid until the next call on this part.
  const std::string& FixedToText(double value, int decimals);
  // A text of fewer than four characters that starts with an apostrophe becomes empty; any other
  // is cut before the first character 1 or 19.
  static void CleanText(std::string& text);
  // A patient's weight or height as the page header and the letter write it: one decimal, without
  // a leading zero ("58,5", ",5" in German); empty for 0, a value nobody entered.
  static std::string MeasureText(double value, TNumberFormatter::Separators separators);
  static int HimetricToTwips(int value);
  // Selects the canvas font made smaller in 5 % steps, down to 65 %, until text fits room (or the
  // smallest); returns the font selected before, for the caller to select back.
  static gfx::Font ShrinkFontToFit(gfx::Canvas& dc, std::string_view text, int room);

  // Texts of the frame, in the language resources unless noted.
  static constexpr int kTitleString = 21064;
  static constexpr int kAppTitleString = 57344;  // program's own
  static constexpr int kVersionString = 20111;   // program's own
  // The program's name as a page and the PDF's creator give it, in the report's language.
  static constexpr int kProgramNameString = 21068;

  // The program's name and version as the page footers and the PDF's information give them.
  static std::string ProgramText();

 protected:
  // Whether the job prints on a two-colour device; class colours are black then.
  static bool IsMonochromeJob();
  // Whether the page is being recorded for the PDF export.
  static bool IsPdfExport();
  // The document's colour of a beat-class or event-kind code, or of a colour setting.
  gfx::Color CodeColour(int code) const;
  gfx::Color SettingColour(int colour_number) const;

  // Text in a box of block coordinates (0.01 mm); the caller has the twips mode selected.
  void TextBox(gfx::Canvas& dc, std::string_view text, int x0, int x1, int y0, int y1, uint32_t format);
  void ResTextBox(gfx::Canvas& dc, int string_id, int x0, int x1, int y0, int y1, uint32_t format);
  // The preset font of that kind and weight (0 light, 1 bold) selected into dc; nothing without
  // a preset font.
  void SelectPresetFont(gfx::Canvas& dc, int kind, int weight);
  void Line(gfx::Canvas& dc, int x0, int y0, int x1, int y1);
  void Frame(gfx::Canvas& dc, int x0, int y0, int x1, int y1);

  // Restores the pen, font and mapping mode of dc when a drawing step ends.
  class DrawStep {
   public:
    explicit DrawStep(gfx::Canvas& dc);
    ~DrawStep();
    DrawStep(const DrawStep&) = delete;
    DrawStep& operator=(const DrawStep&) = delete;

   private:
    gfx::Canvas& dc_;
    gfx::Pen pen_;
    gfx::Font font_;
    gfx::MapMode map_mode_;
  };

  CZK470Doc* Document() const { return doc_; }
  TReportValues* ReportValues() const { return report_values_; }
  CPresetFont* PresetFont() const { return preset_font_.get(); }
  TFindingsDlg* FindingsDialog() const { return findings_; }

  int page_count_ = 0;

  const gfx::Pen thin_pen_{gfx::PenStyle::kSolid, 8, 0x000000};
  const gfx::Pen medium_pen_{gfx::PenStyle::kSolid, 16, 0x000000};
  const gfx::Pen thick_pen_{gfx::PenStyle::kSolid, 32, 0x000000};
  const gfx::Pen light_grey_pen_{gfx::PenStyle::kSolid, 8, gfx::Rgb(192, 192, 192)};
  const gfx::Pen grey_pen_{gfx::PenStyle::kSolid, 8, gfx::Rgb(160, 160, 160)};

 private:
  std::string DateText(double ole_days, bool with_date, bool with_time) const;
  void HeaderValues(gfx::Canvas& dc);

  int full_header_ = 0;
  CZK470Doc* doc_ = nullptr;
  int command_ = -1;
  int own_command_ = -1;
  TReportValues* report_values_ = nullptr;
  std::string title_;
  int x_offset_ = 0;
  int y_offset_ = 0;
  int left_margin_ = 0;
  int top_margin_ = 0;
  int left_margin_twips_ = 0;
  int top_margin_twips_ = 0;
  std::string scratch_text_;
  std::string number_text_;
  std::string fixed_text_;
  std::unique_ptr<CPresetFont> preset_font_;
  TFindingsDlg* findings_ = nullptr;
};
