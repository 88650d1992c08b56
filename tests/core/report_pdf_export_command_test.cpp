// The main view's report export: command state, the recording marked and saved, the pages
// converted on the wait dialog's worker, the job always ended, messages after the dialog, and the
// PDF opened as the document.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/dialogs/pdf_convert_wait_dlg.h"
#include "core/dialogs/user_id_page.h"
#include "core/resource_packs.h"
#include "core/zk470_view.h"
#include "core/zk470_view_fixture.h"
#include "dialogs/small_dlgs.h"
#include "document/display_mode.h"
#include "document/document_strings.h"
#include "document/profile_keys.h"
#include "document/recording_files.h"
#include "document/settings_store.h"
#include "document/view_hints.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "reports/print_composer.h"
#include "reports/report_pdf_export.h"
#include "reports/reports_context.h"
#include "support/test_recordings.h"
#include "win/printing.h"
#include "win/prompt.h"
#include "win/property_sheet.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

int PageCount(const std::string& pdf) {
  const size_t at = pdf.find("/Type /Pages\n/Count ");
  return at == std::string::npos ? -1 : std::stoi(pdf.substr(at + 20));
}

// What the composer saw, written by the user-interface thread and the worker at times the wait
// dialog keeps apart.
struct ComposerLog {
  std::vector<std::string> steps;
  std::thread::id page_thread;
  int edit_mode_when_counted = -1;
  DisplayMode mode_when_counted = DisplayMode::kNone;
  int first_row_when_counted = -1;
  bool throw_on_page = false;
  int pages = 3;
};

class FakeComposer : public PrintComposer {
 public:
  explicit FakeComposer(ComposerLog& log) : log_(log) {}
  void CountPages(win::CPrintInfo& info, int print_kind) override {
    log_.steps.push_back("count " + std::to_string(print_kind));
    log_.edit_mode_when_counted = App()->GetEditMode();
    log_.mode_when_counted = App()->GetDocument()->GetDisplayMode();
    log_.first_row_when_counted = App()->GetDocument()->GetFirstVisibleTemplateRow();
    info.max_page = log_.pages;
  }
  void DecideColour(gfx::Canvas&) override {
    log_.steps.push_back(IsEmfRecording() ? "colour recording" : "colour");
  }
  void PrepareDC(gfx::Canvas& dc, win::CPrintInfo&) override { dc.SetMapMode(gfx::MapMode::kHiMetric); }
  void PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int) override {
    log_.steps.push_back("page " + std::to_string(info.current_page));
    log_.page_thread = std::this_thread::get_id();
    if (log_.throw_on_page) throw std::runtime_error("page failed");
    // The converter has something to say about this mapping mode.
    if (info.current_page == 1) dc.SetMapMode(gfx::MapMode::kAnisotropic);
    dc.SetMapMode(gfx::MapMode::kHiMetric);
    dc.TextOut(2000, -2000, "Report page " + std::to_string(info.current_page));
  }
  void CleanUp(gfx::Canvas*, win::CPrintInfo&) override { log_.steps.push_back("clean up"); }

 private:
  ComposerLog& log_;
};

// The options sheet's pages, on the user-id page's template.
class FakePages : public PrintOptionPages {
 public:
  win::PropertyPage& TemplatesPage() override { return templates_; }
  win::PropertyPage& SamplesPage() override { return samples_; }
  std::vector<win::PropertyPage*> FullDisclosurePages() override { return {&day_}; }
  win::PropertyPage& UserPage() override { return user_; }
  void StoreValues() override {}

 private:
  TUserIDPage templates_{"templates"};
  TUserIDPage samples_{"samples"};
  TUserIDPage day_{"day"};
  TUserIDPage user_{"user"};
};

// Notes on which thread each message box came, and answers one question as a row says.
class ThreadPrompt : public win::ScriptedPrompt {
 public:
  // The answer Return gives: the first button, or the second where the style makes it the default.
  static constexpr int kPressReturn = 0;

  int MessageBox(std::string_view text, std::string_view caption, unsigned style) override {
    if (std::this_thread::get_id() != ui_thread_) ++off_ui_thread;
    const int scripted = win::ScriptedPrompt::MessageBox(text, caption, style);
    if (text != question_) return scripted;
    if (on_question_) on_question_();
    if (answer_ != kPressReturn) return answer_;
    const bool second = (style & win::kMbDefButton2) != 0;
    const unsigned buttons = style & 0xF;
    if (buttons == win::kMbYesNo || buttons == win::kMbYesNoCancel) return second ? win::kIdNo : win::kIdYes;
    return second ? win::kIdCancel : win::kIdOk;
  }
  void Answer(std::string question, int answer, std::function<void()> on_question = {}) {
    question_ = std::move(question);
    answer_ = answer;
    on_question_ = std::move(on_question);
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const Asked& asked : Log())
      if (asked.kind == "message") texts.push_back(asked.text);
    return texts;
  }
  int off_ui_thread = 0;

 private:
  std::thread::id ui_thread_ = std::this_thread::get_id();
  std::string question_;
  int answer_ = kPressReturn;
  // What happens meanwhile, before the question is answered.
  std::function<void()> on_question_;
};

// A folder in which no file can be made or renamed, for the superuser too (immutable).
class LockedFolder {
 public:
  explicit LockedFolder(const fs::path& folder) : folder_(folder) {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() == 0) locked_ = SetImmutable(true);
  }
  ~LockedFolder() {
    if (locked_) SetImmutable(false);
    fs::permissions(folder_, fs::perms::owner_all);
  }
  bool Locked() const { return ::geteuid() != 0 || locked_; }

 private:
  bool SetImmutable(bool on) {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  fs::path folder_;
  bool locked_ = false;
};

class ReportPdfExportTest : public ZK470ViewTest {
 protected:
  void SetUp() override {
    ZK470ViewTest::SetUp();
    win::SetPrompt(&prompt_);
    AddReportPdfExportResources(platform::Resources().ExePack());
    View().AddReportPdfCommands();
    View().SetPrintFactories([this](CZK470Doc&) { return std::make_unique<FakeComposer>(log_); },
                             [](CZK470Doc&) { return std::make_unique<FakePages>(); });
    on_idle_ = [this](win::Window* modal) {
      // The wait dialog ends by its worker's message alone.
      if (dynamic_cast<TPdfConvertWaitDlg*>(modal) != nullptr) return false;
      // The PDF's window offers to delete the exported recording; kept unless a test deletes.
      if (auto* offer = dynamic_cast<TDeleteChoiceDlg*>(modal)) {
        ++delete_offers_;
        offer->EndDialog(offer_answer_);
        return true;
      }
      if (auto* sheet = dynamic_cast<win::PropertySheet*>(modal)) {
        ++sheets_;
        sheet->PressButton(sheet_answer_);
        return true;
      }
      return false;
    };
  }

  void TearDown() override {
    win::SetPrompt(nullptr);
    ZK470ViewTest::TearDown();
  }

  // Opens a synthetic recording of Jürgen Müßig.
  void OpenRecording(const char* folder = "rec") {
    const fs::path qrs = MakeSyntheticRecording(Folder(folder) / "00001", 2, {"Jürgen", "Müßig", "4711"});
    ASSERT_TRUE(app_->OpenDocumentFile(qrs.string()));
    Pump();
    ASSERT_EQ(Doc().GetDisplayMode(), DisplayMode::kNavigation);
  }

  bool Export() { return win::ExecuteCommand(Frame(), CZK470View::kExportReportPdf); }

  ThreadPrompt prompt_;
  ComposerLog log_;
  int sheets_ = 0;
  int delete_offers_ = 0;
  int offer_answer_ = win::kIdCancel;
  int sheet_answer_ = win::kIdOk;
};

TEST_F(ReportPdfExportTest, TheCommandNeedsARecordingAndThePrintingEngine) {
  OpenRecording();
  struct Case {
    DisplayMode mode;
    bool enabled;
  };
  constexpr Case kCases[] = {{DisplayMode::kNone, false},         {DisplayMode::kOnlineEcg, false},
                             {DisplayMode::kPdf, false},          {DisplayMode::kNavigation, true},
                             {DisplayMode::kTemplateBeats, true}, {DisplayMode::kHrvIntervals, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Doc().SetDisplayMode(c.mode);
    EXPECT_EQ(Enabled(CZK470View::kExportReportPdf), c.enabled);
  }
  View().SetPrintFactories({}, [](CZK470Doc&) { return std::make_unique<FakePages>(); });
  Doc().SetDisplayMode(DisplayMode::kNavigation);
  EXPECT_FALSE(Enabled(CZK470View::kExportReportPdf));
}

TEST_F(ReportPdfExportTest, TheReportIsWrittenOnTheWorkerBesideTheMarkedRecordingAndOpened) {
  OpenRecording();
  ASSERT_TRUE(Export());
  Pump();

  EXPECT_EQ(sheets_, 1);
  const std::vector<std::string> want = {"count 32816", "colour recording", "page 1",
                                         "page 2",      "page 3",           "clean up"};
  EXPECT_EQ(log_.steps, want);
  EXPECT_EQ(log_.edit_mode_when_counted, 2);
  EXPECT_NE(log_.page_thread, std::this_thread::get_id());
  EXPECT_EQ(app_->GetEditMode(), 0);
  EXPECT_FALSE(View().IsExportingPdf());
  EXPECT_FALSE(IsEmfRecording());

  // The converter's remark comes after the dialog, on this thread; no failure is reported.
  EXPECT_EQ(prompt_.off_ui_thread, 0);
  EXPECT_EQ(prompt_.Messages(), std::vector<std::string>{"Setmapmode an/isotropic"});

  // The PDF is the open document now, and its window will offer to delete the recording.
  const std::string pdf_path = Doc().GetPathName();
  ASSERT_EQ(pdf_path.substr(pdf_path.size() - 4), ".PDF");
  EXPECT_NE(pdf_path.find(" V"), std::string::npos);
  EXPECT_EQ(Doc().GetDisplayMode(), DisplayMode::kPdf);
  EXPECT_EQ(delete_offers_, 1);
  const std::string pdf = ReadAll(pdf_path);
  EXPECT_EQ(PageCount(pdf), 3);
  EXPECT_NE(pdf.find("/Title (Page  3)"), std::string::npos);
  EXPECT_NE(pdf.find("/Title (00001 V----)"), std::string::npos);
  EXPECT_NE(pdf.find("/Subject (Holter ECG report)"), std::string::npos);

  // Again on the renamed recording: its name stays and the PDF is overwritten.
  const std::string qrs_path = pdf_path.substr(0, pdf_path.size() - 3) + "QRS";
  ASSERT_TRUE(app_->OpenDocumentFile(qrs_path));
  Pump();
  log_ = {};
  log_.pages = 1;
  prompt_.ClearLog();
  ASSERT_TRUE(Export());
  Pump();
  EXPECT_EQ(Doc().GetPathName(), pdf_path);
  EXPECT_EQ(PageCount(ReadAll(pdf_path)), 1);
  for (const std::string& name : Listing(Folder("rec")))
    EXPECT_EQ(name.find(".~"), std::string::npos) << name;
}

// Also an earlier report made on another system, which says ".pdf": it is asked about and replaced,
// never left beside the new one.
TEST_F(ReportPdfExportTest, AnEarlierPdfIsReplacedOnlyWhenTheUserSaysYes) {
  struct Case {
    const char* name;
    int answer;
    bool replaced;
    bool lower_case;  // the earlier report says ".pdf"
  };
  constexpr Case kCases[] = {{"yes", win::kIdYes, true, false},
                             {"no", win::kIdNo, false, false},
                             {"cancel", win::kIdCancel, false, false},
                             {"yes to an earlier .pdf", win::kIdYes, true, true},
                             {"no to an earlier .pdf", win::kIdNo, false, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(OpenRecording(c.name));
    // The recording has its final name, so the earlier PDF is the one the export would write.
    Doc().MarkRecordingNumber(1);
    const std::string pdf = ReportPdfPath(Doc().GetPathName());
    const std::string earlier = c.lower_case ? pdf.substr(0, pdf.size() - 3) + "pdf" : pdf;
    std::ofstream(earlier) << "earlier report";
    // A save on the way may tidy the earlier report's name: asked about under either spelling.
    std::vector<std::string> questions;
    for (const std::string& name : {earlier, pdf}) {
      questions.push_back("File " + name + " already exists !\n\nOverwrite ?");
      prompt_.Answer(questions.back(), c.answer);
    }
    prompt_.ClearLog();
    log_ = {};
    ASSERT_TRUE(Export());
    Pump();
    const std::vector<std::string> asked = prompt_.Messages();
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [&](const std::string& m) {
                              return std::find(questions.begin(), questions.end(), m) != questions.end();
                            }),
              1);
    // One report of the recording stays, the earlier one or the new one.
    std::vector<std::string> reports;
    for (const std::string& name : Listing(fs::path(pdf).parent_path()))
      if (fs::path(name).stem() == fs::path(pdf).stem() && document::LastThreeUpper(name) == "PDF")
        reports.push_back(name);
    ASSERT_EQ(reports.size(), 1u);
    const std::string kept = (fs::path(pdf).parent_path() / reports[0]).string();
    EXPECT_EQ(ReadAll(kept) == "earlier report", !c.replaced);
    if (c.replaced) EXPECT_EQ(kept, pdf);
    EXPECT_EQ(log_.steps.empty(), !c.replaced);
    EXPECT_EQ(Doc().GetDisplayMode(), c.replaced ? DisplayMode::kPdf : DisplayMode::kNavigation);
  }
}

// A link planted under the PDF's name is replaced by the report (after the question, where it names a
// file); what it names is never written, and nothing is made where a dangling one points.
TEST_F(ReportPdfExportTest, ALinkUnderThePdfNameIsReplacedNeverWrittenThrough) {
  struct Case {
    const char* name;
    bool dangling;
  };
  constexpr Case kCases[] = {{"to a file elsewhere", false}, {"dangling", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(OpenRecording(c.dangling ? "dangling" : "elsewhere"));
    Doc().MarkRecordingNumber(1);
    const fs::path pdf = ReportPdfPath(Doc().GetPathName());
    const fs::path outside = Folder(std::string("outside ") + c.name) / "victim.pdf";
    if (!c.dangling) std::ofstream(outside) << "not the report";
    fs::create_symlink(outside, pdf);
    prompt_.Answer("File " + pdf.string() + " already exists !\n\nOverwrite ?", win::kIdYes);
    prompt_.ClearLog();
    log_ = {};
    ASSERT_TRUE(Export());
    Pump();
    EXPECT_FALSE(fs::is_symlink(pdf));
    EXPECT_EQ(PageCount(ReadAll(pdf)), 3);
    EXPECT_EQ(Doc().GetPathName(), pdf.string());
    if (c.dangling)
      EXPECT_TRUE(Listing(outside.parent_path()).empty());
    else
      EXPECT_EQ(ReadAll(outside), "not the report");
  }
}

// Offered on the PDF's first paint; only an explicit Yes to the second question deletes.
TEST_F(ReportPdfExportTest, TheRecordingOfTheNewPdfIsDeletedOnlyOnAnExplicitYes) {
  struct Case {
    const char* name;
    int answer;
    bool deleted;
  };
  constexpr Case kCases[] = {
      {"Return", ThreadPrompt::kPressReturn, false}, {"no", win::kIdNo, false}, {"yes", win::kIdYes, true}};
  offer_answer_ = DeleteDialog::kDeleteId;
  const std::string question = platform::Resources().LoadString(TDeleteChoiceDlg::kConfirmQuestion);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(OpenRecording(c.name));
    prompt_.Answer(question, c.answer);
    prompt_.ClearLog();
    delete_offers_ = 0;
    ASSERT_TRUE(Export());
    Pump();
    ASSERT_EQ(delete_offers_, 1);
    const std::vector<std::string> asked = prompt_.Messages();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), question), 1);
    const std::string pdf = Doc().GetPathName();
    EXPECT_EQ(fs::exists(pdf.substr(0, pdf.size() - 3) + "QRS"), !c.deleted);
    EXPECT_TRUE(fs::exists(pdf));
  }
}

TEST_F(ReportPdfExportTest, TheBeatPageIsLeftForTheTemplateBrowserBeforeThePagesAreCounted) {
  struct Case {
    const char* name;
    DisplayMode mode;
    DisplayMode want_mode;
    int want_preparation_hints;
  };
  constexpr Case kCases[] = {
      {"beat page", DisplayMode::kTemplateBeats, DisplayMode::kTemplateClasses, 1},
      {"template browser", DisplayMode::kTemplateClasses, DisplayMode::kTemplateClasses, 1},
      {"navigation", DisplayMode::kNavigation, DisplayMode::kNavigation, 0},
  };
  constexpr int kCursorRow = 40;
  int preparations = 0;
  SpyHints(hint::kPrintPreparation, &preparations);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(OpenRecording(c.name));
    Doc().SetDisplayMode(c.mode);
    // The cursor row lies below the visible rows.
    Doc().SetTemplateCursorRow(kCursorRow);
    Doc().SetFirstVisibleTemplateRow(0);
    preparations = 0;
    log_ = {};
    ASSERT_TRUE(Export());
    Pump();
    EXPECT_EQ(log_.mode_when_counted, c.want_mode);
    // Sent by the command alone: the print preparation leaves it out while exporting.
    EXPECT_EQ(preparations, c.want_preparation_hints);
    if (c.mode == DisplayMode::kTemplateBeats) {
      EXPECT_LE(log_.first_row_when_counted, kCursorRow);
      const int page_rows = Doc().GetSettings().Int(SettingKey::kTemplatesView) != 0 ? 24 : 16;
      EXPECT_GT(log_.first_row_when_counted + page_rows, kCursorRow);
    } else {
      EXPECT_EQ(log_.first_row_when_counted, 0);
    }
    EXPECT_EQ(Doc().GetDisplayMode(), DisplayMode::kPdf);
  }
}

TEST_F(ReportPdfExportTest, ACancelledSheetExportsNothing) {
  OpenRecording();
  const std::vector<std::string> before = Listing(Folder("rec"));
  sheet_answer_ = win::kIdCancel;
  ASSERT_TRUE(Export());
  EXPECT_EQ(sheets_, 1);
  EXPECT_TRUE(log_.steps.empty());
  EXPECT_EQ(Listing(Folder("rec")), before);
  EXPECT_EQ(Doc().GetDisplayMode(), DisplayMode::kNavigation);
  EXPECT_TRUE(prompt_.Messages().empty());
  EXPECT_EQ(app_->GetEditMode(), 0);
}

// A recording is marked finalized only once its report exists: after a failed export every file
// keeps its name, and the recording its number.
TEST_F(ReportPdfExportTest, AFailedExportTellsOnceAfterTheDialogAndLeavesTheRecordingUnmarked) {
  OpenRecording();
  const std::string qrs = Doc().GetPathName();
  struct Case {
    const char* name;
    bool throw_on_page;
    bool lock_folder;
    std::vector<std::string> want_steps;
    const char* reason;
  };
  const Case kCases[] = {
      {"a page fails",
       true,
       false,
       {"count 32816", "colour recording", "page 1", "clean up"},
       "Internal PDF Library Error!"},
      {"unwritable folder",
       false,
       true,
       {"count 32816", "colour recording", "page 1", "page 2", "page 3", "clean up"},
       "No file may be made in this folder. Ask your administrator for write access, or copy the recording "
       "to "
       "a folder you may write to."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path pdf = ReportPdfPath(Doc().GetPathName());
    std::ofstream(pdf) << "earlier report";
    const std::vector<std::string> before = Listing(Folder("rec"));
    log_ = {};
    log_.throw_on_page = c.throw_on_page;
    prompt_.ClearLog();
    std::optional<LockedFolder> locked;
    if (c.lock_folder) {
      locked.emplace(Folder("rec"));
      if (!locked->Locked()) GTEST_SKIP() << "the folder cannot be made unwritable here";
    }
    ASSERT_TRUE(Export());
    locked.reset();
    Pump();
    EXPECT_EQ(log_.steps, c.want_steps);
    EXPECT_EQ(prompt_.Messages().back(),
              "The report could not be written as a PDF file:\n\n" + pdf.string() + "\n\n" + c.reason);
    EXPECT_EQ(prompt_.off_ui_thread, 0);
    EXPECT_FALSE(IsEmfRecording());
    EXPECT_FALSE(View().IsExportingPdf());
    EXPECT_EQ(ReadAll(pdf), "earlier report");
    EXPECT_EQ(Listing(Folder("rec")), before);
    EXPECT_EQ(Doc().GetPathName(), qrs);
    EXPECT_EQ(Doc().GetRecordingNumber()[0], '-');
    EXPECT_EQ(Doc().GetDisplayMode(), DisplayMode::kNavigation);
  }
}

// A recording is finalized together with its report. Closing an analysed recording asks whether to
// finalize it only once a report of it exists: after an export that failed there is none, so the
// close asks nothing (a Yes there would rename it as done), every file keeps its name and no view
// of a report opens.
TEST_F(ReportPdfExportTest, AfterAFailedExportClosingAsksNothingAndRenamesNothing) {
  struct Case {
    const char* name;
    bool throw_on_page;
    bool folder_at_name;
  };
  constexpr Case kCases[] = {{"a page fails", true, false}, {"a folder at the report's name", false, true}};
  const std::string finalize = platform::LoadString(document::strings::kFinalizeQuestion);
  const std::string asks_finalize = finalize.substr(0, finalize.find("%s"));
  ASSERT_FALSE(asks_finalize.empty());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = Folder(c.name);
    const fs::path qrs = MakeAnalysedRecording(folder / "00001", 2, 2, {"Jürgen", "Müßig", "4711"});
    ASSERT_TRUE(app_->OpenDocumentFile(qrs.string()));
    Pump();
    ASSERT_EQ(Doc().GetPathName(), qrs.string());
    if (c.folder_at_name) fs::create_directory(ReportPdfPath(qrs.string()));
    const std::vector<std::string> before = Listing(folder);
    log_ = {};
    log_.throw_on_page = c.throw_on_page;
    delete_offers_ = 0;
    prompt_.ClearLog();
    // Whoever is asked to finalize says Yes.
    prompt_.Answer(document::FormatText(finalize, "00001"), win::kIdYes);
    ASSERT_TRUE(Export());
    Pump();
    ASSERT_FALSE(prompt_.Messages().empty());
    EXPECT_TRUE(prompt_.Messages().back().starts_with("The report could not be written as a PDF file"))
        << prompt_.Messages().back();
    ASSERT_TRUE(win::ExecuteCommand(Frame(), cmd::kFileClose));
    Pump();
    for (const std::string& message : prompt_.Messages())
      EXPECT_FALSE(message.starts_with(asks_finalize)) << message;
    EXPECT_EQ(Listing(folder), before);
    EXPECT_EQ(delete_offers_, 0);
    EXPECT_TRUE(Doc().GetPathName().empty());
    EXPECT_EQ(Doc().GetDisplayMode(), DisplayMode::kNone);
  }
}

// The report is written but the recording cannot take its finalized name (another file holds it):
// showing the report closes the recording, which now has a report and so is asked about again.
// Should the Yes rename it this time, the report is shown under its new name: never a view of the
// name that is gone, offering to delete what it cannot show.
TEST_F(ReportPdfExportTest, AReportRenamedAsTheRecordingClosesIsShownUnderItsNewName) {
  const fs::path folder = Folder("taken");
  const fs::path qrs = MakeAnalysedRecording(folder / "00001", 2, 2, {"Jürgen", "Müßig", "4711"});
  const fs::path in_the_way = folder / "00001 V----.QRS";
  std::ofstream(in_the_way) << "another recording";
  ASSERT_TRUE(app_->OpenDocumentFile(qrs.string()));
  Pump();
  const std::string finalize = platform::LoadString(document::strings::kFinalizeQuestion);
  int asked = 0;
  prompt_.Answer(document::FormatText(finalize, "00001"), win::kIdYes, [&] {
    ++asked;
    fs::remove(in_the_way);
  });
  ASSERT_TRUE(Export());
  Pump();
  EXPECT_EQ(asked, 1);
  const fs::path renamed = folder / "00001 V----.PDF";
  EXPECT_TRUE(fs::exists(folder / "00001 V----.QRS"));
  EXPECT_FALSE(fs::exists(ReportPdfPath(qrs.string())));
  EXPECT_EQ(Doc().GetPathName(), renamed.string());
  EXPECT_EQ(Doc().GetDisplayMode(), DisplayMode::kPdf);
  EXPECT_EQ(PageCount(ReadAll(renamed)), 3);
  EXPECT_EQ(delete_offers_, 1);
}

// Something other than a file under the PDF's name: the file and the reason are said at once, in the
// chosen language, with no question whether to overwrite it; nothing is written or renamed.
TEST_F(ReportPdfExportTest, ANameTakenByAFolderOrAPipeIsSaidWithTheFile) {
  struct Language {
    const char* pack;
    const char* not_written;
    const char* reason;
  };
  const Language kLanguages[] = {
      {"ZK470Eng", "The report could not be written as a PDF file:\n\n",
       "Its name is taken by a folder, a pipe or a device. Remove or rename it, then export the report "
       "again."},
      {"ZK470Ger", "Der Bericht konnte nicht als PDF-Datei geschrieben werden:\n\n",
       "Ihr Name ist durch einen Ordner, eine Pipe oder ein Gerät belegt. Entfernen oder benennen Sie es um "
       "und exportieren Sie den Bericht erneut."},
  };
  int number = 0;
  for (const Language& language : kLanguages) {
    platform::Resources().SetLanguagePack(FindLanguagePack(language.pack));
    for (const bool pipe : {false, true}) {
      SCOPED_TRACE(std::string(language.pack) + (pipe ? " pipe" : " folder"));
      const std::string folder = "taken" + std::to_string(number++);
      ASSERT_NO_FATAL_FAILURE(OpenRecording(folder.c_str()));
      const std::string qrs = Doc().GetPathName();
      const fs::path pdf = ReportPdfPath(qrs);
      if (pipe)
        ASSERT_EQ(::mkfifo(pdf.c_str(), 0600), 0);
      else
        fs::create_directory(pdf);
      const std::vector<std::string> before = Listing(Folder(folder));
      prompt_.ClearLog();
      log_ = {};
      ASSERT_TRUE(Export());
      Pump();
      EXPECT_EQ(prompt_.Messages(),
                std::vector<std::string>{language.not_written + pdf.string() + "\n\n" + language.reason});
      EXPECT_TRUE(log_.steps.empty());
      EXPECT_EQ(pipe ? fs::is_fifo(pdf) : fs::is_directory(pdf), true);
      EXPECT_EQ(Listing(Folder(folder)), before);
      EXPECT_EQ(Doc().GetPathName(), qrs);
      EXPECT_EQ(Doc().GetDisplayMode(), DisplayMode::kNavigation);
    }
  }
  platform::Resources().SetLanguagePack(nullptr);
}

// The export onto a read-only disk and onto a full one, each in a child with a mount namespace of
// its own; skipped where no file system can be mounted. The child says by its exit code whether the
// one message named the PDF and the reason, without the renaming's temporary files, and whether
// every file kept its name.
class ReportPdfExportDiskTest : public ReportPdfExportTest {
 protected:
  enum : int { kAsWanted = 10, kOtherMessage = 11, kNoMount = 77 };

  // Runs check in the child with a small tmpfs at folder; its exit code, or kNoMount.
  int InChild(const fs::path& folder, const std::function<int()>& check) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
      const bool root = ::geteuid() == 0;
      if (::unshare(CLONE_NEWNS | (root ? 0 : CLONE_NEWUSER)) != 0 ||
          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=2m") != 0)
        ::_exit(kNoMount);
      ::_exit(check());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  // The last message, checked against every part wanted and nothing unwanted; the folder's files
  // as they were.
  int Judge(const std::vector<std::string>& wanted, const fs::path& folder,
            const std::vector<std::string>& files_before) {
    const std::vector<std::string> messages = prompt_.Messages();
    const std::string last = messages.empty() ? std::string() : messages.back();
    bool ok = last.find(".~") == std::string::npos;
    if (Listing(folder) != files_before) {
      std::fprintf(stderr, "the folder's files changed\n");
      ok = false;
    }
    for (const std::string& part : wanted) ok = ok && last.find(part) != std::string::npos;
    if (!ok) std::fprintf(stderr, "message: %s\n", last.c_str());
    return ok ? kAsWanted : kOtherMessage;
  }
};

TEST_F(ReportPdfExportDiskTest, AReadOnlyDiskIsSaidOnceAndTheRecordingKeepsItsName) {
  struct Language {
    const char* pack;
    std::vector<std::string> wanted;
  };
  const Language kLanguages[] = {
      {"ZK470Eng",
       {"The report could not be written as a PDF file:\n\n",
        "/00001.PDF\n\nThe disk is read-only (write-protected)."}},
      {"ZK470Ger",
       {"Der Bericht konnte nicht als PDF-Datei geschrieben werden:\n\n",
        "/00001.PDF\n\nDer Datenträger ist schreibgeschützt."}},
  };
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.pack);
    const fs::path folder = Folder(std::string("ro ") + language.pack);
    const int result = InChild(folder, [&] {
      platform::Resources().SetLanguagePack(FindLanguagePack(language.pack));
      OpenRecording(folder.filename().c_str());
      if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return int{kNoMount};
      const std::vector<std::string> before = Listing(folder);
      prompt_.ClearLog();
      (void)Export();
      Pump();
      return Judge(language.wanted, folder, before);
    });
    if (result == kNoMount) GTEST_SKIP() << "no tmpfs can be mounted or made read-only here";
    EXPECT_EQ(result, kAsWanted);
  }
}

TEST_F(ReportPdfExportDiskTest, AFullDiskIsSaidWithTheSpaceFreeAndNeeded) {
  struct Language {
    const char* pack;
    std::vector<std::string> wanted;
  };
  const Language kLanguages[] = {
      {"ZK470Eng",
       {"The report could not be written as a PDF file:\n\n", ".PDF\n\nThe disk is full: ", " needed."}},
      {"ZK470Ger",
       {"Der Bericht konnte nicht als PDF-Datei geschrieben werden:\n\n",
        ".PDF\n\nDer Datenträger ist voll: ", " nötig."}},
  };
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.pack);
    const fs::path folder = Folder(std::string("full ") + language.pack);
    const int result = InChild(folder, [&] {
      platform::Resources().SetLanguagePack(FindLanguagePack(language.pack));
      OpenRecording(folder.filename().c_str());
      // Whatever else runs on the machine takes the rest of the disk.
      std::ofstream filler(folder / "filler", std::ios::binary);
      const std::vector<char> block(4096, 'x');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
      const std::vector<std::string> before = Listing(folder);
      prompt_.ClearLog();
      (void)Export();
      Pump();
      return Judge(language.wanted, folder, before);
    });
    if (result == kNoMount) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(result, kAsWanted);
  }
}

}  // namespace
}  // namespace coretest
