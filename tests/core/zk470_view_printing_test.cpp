// Printing through the main view: which report a command prints, the options sheet before it, and
// the hooks of the print loop over the printing engine's composer (a recording fake here).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/core_command_ids.h"
#include "core/dialogs/user_id_page.h"
#include "core/zk470_view.h"
#include "core/zk470_view_fixture.h"
#include "document/display_mode.h"
#include "document/view_hints.h"
#include "gfx/recording_canvas.h"
#include "reports/dialogs/print_envelopes_dlg.h"
#include "reports/print_composer.h"
#include "win/printing.h"
#include "win/property_sheet.h"

namespace coretest {
namespace {

// A printer that keeps nothing; its dialog answers as the test says.
class FakePrintService : public win::PrintService {
 public:
  class Job : public win::PrintJob {
   public:
    gfx::Canvas& Canvas() override { return canvas_; }
    bool StartPage() override { return true; }
    bool EndPage() override { return true; }
    bool EndDoc() override { return true; }
    void AbortDoc() override {}
    win::PrinterInfo Printer() const override { return {"Test", 210, 297, true}; }

   private:
    gfx::RecordingCanvas canvas_;
  };

  std::optional<win::PrinterInfo> DefaultPrinter() override {
    return win::PrinterInfo{"Test", 210, 297, true};
  }
  // Counts each time it is asked, also when the answer is no. The print info is left as it came,
  // so the page range stays the one the composer set.
  bool PrintDialog(win::CPrintInfo&) override {
    ++dialogs;
    return dialog_answer;
  }
  std::unique_ptr<win::PrintJob> StartDoc(std::string_view, win::PageOrientation) override {
    return std::make_unique<Job>();
  }
  // Runs the pages at once on a job that lives only for this call, so the callback must not keep a
  // reference to it. PrintDialog is not involved, which lets a test tell a preview from a print by
  // the two counters.
  bool Preview(std::string_view, const std::function<void(win::PrintJob&)>& print_pages) override {
    ++previews;
    Job job;
    print_pages(job);
    return true;
  }

  bool dialog_answer = true;
  int dialogs = 0;
  int previews = 0;
};

// Records each step the view asks of it, with the display mode when the pages are counted.
class FakeComposer : public PrintComposer {
 public:
  // Both are references: the log belongs to the fixture and must outlive the composer, since the
  // tests read it after the view has dropped the composer.
  FakeComposer(CZK470Doc& doc, std::vector<std::string>& log) : doc_(doc), log_(log) {}
  // The mode is read at the moment of the call, so the log line shows whether the view changed
  // screens before or after counting. Setting max_page to 2 is what makes the print loop ask for
  // two pages.
  void CountPages(win::CPrintInfo& info, int print_kind) override {
    log_.push_back("count " + std::to_string(print_kind) + " in mode " +
                   std::to_string(static_cast<int>(doc_.GetDisplayMode())));
    info.max_page = 2;
  }
  void DecideColour(gfx::Canvas&) override { log_.push_back("colour"); }
  void PrepareDC(gfx::Canvas&, win::CPrintInfo& info) override {
    log_.push_back("prepare " + std::to_string(info.current_page));
  }
  void PrintPage(gfx::Canvas&, win::CPrintInfo& info, int flag) override {
    log_.push_back("page " + std::to_string(info.current_page) + " flag " + std::to_string(flag));
  }
  void CleanUp(gfx::Canvas*, win::CPrintInfo&) override { log_.push_back("clean up"); }

 private:
  CZK470Doc& doc_;
  std::vector<std::string>& log_;
};

// Option pages on the user-id page's template, one full-disclosure page per day (at most three).
class FakePages : public PrintOptionPages {
 public:
  // The clamp gives one to three day pages: 0 days still give one, 5 days give three.
  FakePages(int days, int* stored) : stored_(stored) {
    for (int day = 0; day < std::clamp(days, 1, 3); ++day)
      days_.push_back(std::make_unique<TUserIDPage>("day"));
  }
  win::PropertyPage& TemplatesPage() override { return templates_; }
  win::PropertyPage& SamplesPage() override { return samples_; }
  std::vector<win::PropertyPage*> FullDisclosurePages() override {
    std::vector<win::PropertyPage*> pages;
    for (const auto& page : days_) pages.push_back(page.get());
    return pages;
  }
  win::PropertyPage& UserPage() override { return user_; }
  void StoreValues() override { ++*stored_; }

 private:
  TUserIDPage templates_{"templates"};
  TUserIDPage samples_{"samples"};
  std::vector<std::unique_ptr<TUserIDPage>> days_;
  TUserIDPage user_{"user"};
  int* stored_;
};

// Puts fakes in place of the printer, the composer and the option pages, and answers each options
// sheet from the idle hook. The tests then compare log_, sheets_ and the counters, which outlive
// what the view builds and drops.
class PrintingTest : public ZK470ViewTest {
 protected:
  void SetUp() override {
    ZK470ViewTest::SetUp();
    // The service is handed over as a bare pointer to a member, so TearDown has to take it back
    // before the fixture goes.
    win::SetPrintService(&printer_);
    // The first factory builds the composer, the second the option pages. The day count is read
    // when the second one runs, so a test can change the recording's length after SetUp and still
    // get the matching pages.
    View().SetPrintFactories(
        [this](CZK470Doc& doc) { return std::make_unique<FakeComposer>(doc, log_); },
        [this](CZK470Doc& doc) { return std::make_unique<FakePages>(doc.GetDayCount(), &stored_); });
    Doc().SetDisplayMode(DisplayMode::kNavigation);
    // 600 minutes lie within one day, so the sheet has a single full-disclosure page unless a test
    // sets a longer recording.
    Doc().GetRawECGData()->SetWholeMinutes(600);
    SetOptionsFirst(false);
    // Each sheet that opens is noted (pages, first page) and ends as the test says.
    on_idle_ = [this](win::Window* modal) {
      auto* sheet = dynamic_cast<win::PropertySheet*>(modal);
      if (sheet == nullptr) return false;
      sheets_.push_back({sheet->GetPageCount(), sheet->GetActiveIndex()});
      sheet->PressButton(sheet_answer_);
      return true;
    };
  }

  void TearDown() override {
    win::SetPrintService(nullptr);
    ZK470ViewTest::TearDown();
  }

  void SetOptionsFirst(bool on) { Doc().GetSettings().SetInt(SettingKey::kSetupShowPrintDlg, on ? 1 : 0); }

  struct SheetSeen {
    int pages;
    int first;
  };
  FakePrintService printer_;
  std::vector<std::string> log_;
  std::vector<SheetSeen> sheets_;
  // Read when a sheet opens, not when the hook is set, so a test may change it between two
  // commands.
  int sheet_answer_ = win::kIdOk;
  int stored_ = 0;
};

TEST_F(PrintingTest, APrintCommandRunsTheHooksInOrderOverOneComposer) {
  EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kPrintSummary));
  // Counting and the colour decision come once for the run, then a prepare and page pair for each
  // of the two pages the fake reported, and the cleaning up last. Mode 1 is the navigation screen
  // from SetUp.
  const std::vector<std::string> want = {
      "count 32885 in mode 1", "colour",  "prepare 1", "page 1 flag 1", "prepare 2",
      "page 2 flag 1",         "clean up"};
  EXPECT_EQ(log_, want);
  EXPECT_EQ(printer_.dialogs, 1);
  EXPECT_EQ(View().GetPrintComposer(), nullptr);
  EXPECT_EQ(View().GetPrintKind(), CZK470View::kDefaultPrintKind);
}

TEST_F(PrintingTest, TheOptionsSheetOpensOnThePageOfTheKind) {
  struct Case {
    const char* name;
    int kind;
    int first;  // -1: no sheet
  };
  // One day: templates 0, samples 1, the day 2, user 3.
  constexpr Case kCases[] = {
      {"whole report", 32816, 3},  {"samples 32863", 32863, 1},   {"samples 32876", 32876, 1},
      {"samples 32911", 32911, 1}, {"samples 32956", 32956, 1},   {"samples 32987", 32987, 1},
      {"samples 33203", 33203, 1}, {"full disclosure", 32988, 2}, {"templates", 32992, 0},
      {"32790", 32790, -1},        {"32885", 32885, -1},          {"32886", 32886, -1},
      {"32912", 32912, -1},        {"32989", 32989, -1},          {"32996", 32996, -1},
      {"33007", 33007, -1},        {"33218", 33218, -1},
  };
  // Cancel makes the two outcomes differ: a cancelled sheet returns -1, a kind without a sheet
  // returns 0. For example 32988 opens on page 2 and gives -1, while 32790 opens nothing and gives
  // 0.
  sheet_answer_ = win::kIdCancel;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sheets_.clear();
    EXPECT_EQ(View().DoPrintOptions(c.kind), c.first == -1 ? 0 : -1);
    if (c.first == -1) {
      EXPECT_TRUE(sheets_.empty());
      continue;
    }
    ASSERT_EQ(sheets_.size(), 1u);
    EXPECT_EQ(sheets_[0].pages, 4);
    EXPECT_EQ(sheets_[0].first, c.first);
  }
  EXPECT_EQ(stored_, 0);
}

TEST_F(PrintingTest, TwoDaysGiveFivePagesAndOkStoresThem) {
  // 2000 minutes are more than the 1440 of one day, so a second day page is added: templates 0,
  // samples 1, days 2 and 3, user 4. The sheet opens on the first of the two days.
  Doc().GetRawECGData()->SetWholeMinutes(2000);
  EXPECT_EQ(View().DoPrintOptions(cmd::kPrintFullDisclosure), 0);
  ASSERT_EQ(sheets_.size(), 1u);
  EXPECT_EQ(sheets_[0].pages, 5);
  EXPECT_EQ(sheets_[0].first, 2);
  EXPECT_EQ(stored_, 1);
}

TEST_F(PrintingTest, WithOptionsFirstSomeKindsSkipTheSheetAndOthersOpenIt) {
  SetOptionsFirst(true);
  EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kPrintSummary));
  EXPECT_TRUE(sheets_.empty());
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.front(), "count 32885 in mode 1");

  log_.clear();
  EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kPrintSamples));
  ASSERT_EQ(sheets_.size(), 1u);
  EXPECT_EQ(sheets_[0].first, 1);
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.front(), "count 32863 in mode 1");

  // A cancelled sheet prints nothing.
  log_.clear();
  sheet_answer_ = win::kIdCancel;
  EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kPrintSamples));
  EXPECT_TRUE(log_.empty());
  // The summary and the first samples run asked once each; the cancelled run stopped before the
  // print dialog.
  EXPECT_EQ(printer_.dialogs, 2);
}

TEST_F(PrintingTest, Hint1021PrintsTheEventStripsWithoutASheet) {
  SetOptionsFirst(true);
  // The hint makes the view print within this call, so log and kind can be checked as soon as it
  // returns. The setting is on to show that this path leaves the options sheet out.
  Doc().UpdateAllViews(nullptr, hint::kPrintEventStrips);
  EXPECT_TRUE(sheets_.empty());
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.front(), "count 32664 in mode 1");
  EXPECT_EQ(View().GetPrintKind(), CZK470View::kDefaultPrintKind);
}

TEST_F(PrintingTest, PrintingFromTheBeatPageReturnsToTheTemplateBrowserBeforeCounting) {
  Doc().SetDisplayMode(DisplayMode::kTemplateBeats);
  int preparations = 0;
  SpyHints(hint::kPrintPreparation, &preparations);
  EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kPrintTemplates));
  ASSERT_FALSE(log_.empty());
  // Mode 7 is the template browser. The document was on the beat page when the command came, so
  // this line proves that the switch was made before CountPages ran.
  EXPECT_EQ(log_.front(), "count 32992 in mode 7");
  EXPECT_EQ(Doc().GetDisplayMode(), DisplayMode::kTemplateClasses);
  EXPECT_EQ(preparations, 1);
}

TEST_F(PrintingTest, ACancelledPrintDialogDropsTheComposerAndRestoresTheWholeReport) {
  printer_.dialog_answer = false;
  EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kPrintSummary));
  // Pages are counted before the dialog opens, so that one line is there. Neither the colour step
  // nor the clean-up follows, since the run ended at the dialog.
  EXPECT_EQ(log_, std::vector<std::string>{"count 32885 in mode 1"});
  EXPECT_EQ(View().GetPrintComposer(), nullptr);
  EXPECT_EQ(View().GetPrintKind(), CZK470View::kDefaultPrintKind);
}

TEST_F(PrintingTest, PreviewPrintsTheKindWithoutADialog) {
  View().PrintPreview(cmd::kPrintHREvents);
  EXPECT_EQ(printer_.previews, 1);
  EXPECT_EQ(printer_.dialogs, 0);
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.front(), "count 32989 in mode 1");
  EXPECT_EQ(View().GetPrintKind(), CZK470View::kDefaultPrintKind);
}

TEST_F(PrintingTest, PrintCommandsNeedAComposerAndOptionsNeedPages) {
  const int print_commands[] = {cmd::kPrintWholeReport, cmd::kPrintSamples, cmd::kFilePrint,
                                cmd::kFilePrintPreview};
  for (const int id : print_commands) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(cmd::kPrintOptions));
  // With the same document and mode as before, the missing factories alone account for the
  // commands going off.
  View().SetPrintFactories(nullptr, nullptr);
  for (const int id : print_commands) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_FALSE(Enabled(cmd::kPrintOptions));
}

TEST_F(PrintingTest, EnvelopesOfferTheSwitchedOnAddresseesOfThePatientRecord) {
  TPatientData& patient = Doc().GetPatientData();
  // Insurance, patient, refer to, referred by.
  patient.letter_switches[0] = 1;
  patient.letter_switches[1] = 1;
  patient.letter_switches[2] = 0;
  patient.letter_switches[3] = 1;
  // Each with someone to write to: an envelope without a recipient is not offered.
  patient.insurance_address = "Kasse\r\nBonn";
  patient.address = "Hauptweg 1\r\nBonn";
  patient.referred_to_address = "Dr. A\r\nBonn";
  patient.referring_address = "Dr. B\r\nBonn";
  // All four have an address and one switch is off, so the one envelope missing from the expected
  // list is missing because of its switch.
  std::vector<std::string> offered;
  // Replaces the hook from SetUp. The name is read before Skip is sent, because Skip moves on to
  // the next envelope; the list thus grows by one for each envelope offered.
  on_idle_ = [&offered](win::Window* modal) {
    auto* dialog = dynamic_cast<TPrintEnvelopesDlg*>(modal);
    if (dialog == nullptr) return false;
    offered.push_back(dialog->GetDlgItemText(TPrintEnvelopesDlg::kNameId));
    dialog->SendMessage(win::kWmCommand, TPrintEnvelopesDlg::kSkipId);
    return true;
  };
  prompt_.ClearLog();
  EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kPrintEnvelopes));
  EXPECT_EQ(offered,
            (std::vector<std::string>{"Patient - Letter", "Refer to - Letter", "Refered by - Letter"}));
  EXPECT_TRUE(prompt_.Log().empty());
}

}  // namespace
}  // namespace coretest
