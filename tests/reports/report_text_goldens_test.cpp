// The texts of the whole report, page by page, on A4 and US Letter paper in English and German: a
// golden of the texts each page prints with the mapping and clips that place them, and every one of
// them fits its place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "document/profile_keys.h"
#include "gfx/recording_canvas.h"
#include "platform/ids.h"
#include "reports/print_composer_impl.h"
#include "reports/report_pdf_export.h"
#include "support/composer_print_job.h"
#include "support/fit_check.h"
#include "support/screen_golden.h"
#include "support/whole_report_document.h"
#include "win/printing.h"

namespace {

struct Paper {
  const char* name;
  int width_px;  // 600 dpi
  int height_px;
  int width_mm;
  int height_mm;
};
constexpr Paper kA4{"a4", 4960, 7016, 210, 297};
constexpr Paper kLetter{"letter", 5100, 6600, 216, 279};

struct Language {
  const char* name;
  const char* pack;
};
constexpr Language kEnglish{"en", "ZK470Eng"};
constexpr Language kGerman{"de", "ZK470Ger"};

gfx::DeviceInfo Device(const Paper& paper) {
  gfx::DeviceInfo device;
  device.width_px = paper.width_px;
  device.height_px = paper.height_px;
  device.dpi_x = 600;
  device.dpi_y = 600;
  device.width_mm = paper.width_mm;
  device.height_mm = paper.height_mm;
  return device;
}

// The texts and what places them: the mapping and the clip. Most of a page's lines are its ECG's
// and paper's strokes: the first letter turns them away at once.
bool Kept(const std::string& line) {
  if (line.empty() || std::string_view("DTSRI").find(line.front()) == std::string_view::npos) return false;
  for (const char* start : {"DrawText ", "TextOut ", "SetMapMode ", "SetWindow", "SetViewport", "SaveDC",
                            "RestoreDC ", "IntersectClipRect ", "SelectClipRect "})
    if (line.starts_with(start)) return true;
  return false;
}

// Where a page puts its first texts (the header, the footer, the part's heading) and about how
// many it prints: the pages of one part share it.
std::string Shape(const std::vector<std::string>& lines) {
  std::string shape;
  int texts = 0;
  for (const std::string& line : lines) {
    if (!line.starts_with("DrawText ") && !line.starts_with("TextOut ")) continue;
    if (++texts <= 12) shape += line.substr(0, line.find('"')) + "\n";
  }
  return shape + std::to_string(texts / 50);
}

class ReportTextGoldens : public testing::TestWithParam<std::tuple<Paper, Language>> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(report_.Open(std::get<1>(GetParam()).pack)); }

  testsupport::WholeReportDocument report_;
};

TEST_P(ReportTextGoldens, EveryPageOfTheWholeReportPrintsItsTextsInTheirPlaces) {
  const auto& [paper, language] = GetParam();
  report_.SwitchOnEveryPart();
  // The report's own pages: the letters, which a preview without a printer lays out too, are
  // dated the day they print and held by their own tests.
  report_.doc().GetSettings().SetInt(SettingKey::kPrintLetter, 0);
  TPrintComposer composer(report_.doc());
  win::CPrintInfo info;
  info.preview = true;
  composer.CountPages(info, cmd::kPrintWholeReport);
  ASSERT_GT(composer.GetTotalPages(), 5);
  const std::string name = std::string("whole_report_") + paper.name + "_" + language.name;
  std::vector<std::string> texts;
  std::set<std::string> shapes;
  {
    gfx::RecordingCanvas first(Device(paper));
    composer.DecideColour(first);
  }
  gfx::DisplayList storage;
  for (int page = 1; page <= composer.GetTotalPages(); ++page) {
    gfx::RecordingCanvas dc(Device(paper), std::move(storage));
    info.current_page = page;
    composer.PrepareDC(dc, info);
    composer.PrintPage(dc, info, 1);
    const std::vector<std::string> lines = dc.Lines();
    storage = dc.TakeItems();
    testsupport::ExpectTextsFit("reports/" + name + " page " + std::to_string(page), lines,
                                testsupport::FitRule::kClearOfLines);
    // A page laid out as an earlier one adds little to read; the check above has seen it.
    std::vector<std::string> kept;
    std::string mapping;
    for (const std::string& line : lines) {
      if (!Kept(line)) continue;
      if (line.starts_with("SetMapMode ")) {
        if (line == mapping) continue;
        mapping = line;
      }
      kept.push_back(line);
    }
    if (!shapes.insert(Shape(kept)).second) continue;
    texts.push_back("== page " + std::to_string(page));
    texts.insert(texts.end(), kept.begin(), kept.end());
  }
  composer.CleanUp(nullptr, info);
  testsupport::ExpectScreenGolden("reports", name, texts);
  // To look at the pages: ZK_REPORT_PDF_DIR=<folder> writes the report there as <name>.pdf.
  if (const char* folder = std::getenv("ZK_REPORT_PDF_DIR")) {
    TPrintComposer printed(report_.doc());
    testsupport::ComposerPrintJob job(printed);
    win::CPrintInfo pdf_info;
    pdf_info.preview = true;
    ASSERT_TRUE(job.OnPreparePrinting(pdf_info));
    ReportPdfWriter writer(report_.clock());
    EXPECT_TRUE(writer.Write(job, pdf_info, {"ZK-470", "report", "report", "Page"},
                             std::string(folder) + "/" + name + ".pdf"));
    job.OnEndPrinting(nullptr, pdf_info);
  }
}

INSTANTIATE_TEST_SUITE_P(PapersAndLanguages, ReportTextGoldens,
                         testing::Combine(testing::Values(kA4, kLetter), testing::Values(kEnglish, kGerman)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
