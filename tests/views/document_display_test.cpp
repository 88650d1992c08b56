/*
 * Checks the view that shows a recording's exported PDF and then offers to delete the recording's
 * own files. The document's report_values carry the offer and the sample kind, so they are set
 * before the browser window is shown; its first paint posts the offer, and RunPending lets it run.
 * The fixture then answers the delete choice and the yes/no question from its own fields, while a
 * recording display, a scripted prompt and a session object log what the window did. Two tests
 * without the fixture cover the address filter and the list of files to delete.
 */
#include "views/document_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog_resources.h"
#include "dialogs/small_dlgs.h"
#include "platform/resources.h"
#include "support/test_files.h"
#include "support/undeletable_files.h"
#include "views/application_session.h"
#include "views/panel_screen_fixture.h"
#include "win/prompt.h"

namespace {

namespace fs = std::filesystem;
using paneltest::ScreenFixture;

TEST(CWebBrowser2, CancelsEveryAddressButTheDocumentPath) {
  auto owned = std::make_unique<RecordingDocumentDisplay>();
  // The browser takes over the display, so this raw pointer is good only as long as browser lives.
  RecordingDocumentDisplay* display = owned.get();
  CWebBrowser2 browser(std::move(owned));
  browser.SetDocumentPath("/data/Reports/00012.PDF");
  browser.Navigate2("/data/Reports/00012.PDF");
  struct Case {
    const char* name;
    const char* url;
    bool shown;
  };
  // The match is on the whole path without regard to case: a prefix such as "/data/Reports/00012"
  // is cancelled just like a foreign address.
  constexpr Case kCases[] = {
      {"the same path", "/data/Reports/00012.PDF", true},
      {"the same path in other case", "/DATA/reports/00012.pdf", true},
      {"another file beside it", "/data/Reports/00013.PDF", false},
      {"a web address", "https://example.org/", false},
      {"a part of the path", "/data/Reports/00012", false},
      {"nothing", "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    display->ClearLog();
    display->ClickLink(c.url);
    EXPECT_EQ(display->Log(),
              std::vector<std::string>{(c.shown ? "navigate " : "cancelled ") + std::string(c.url)});
    EXPECT_EQ(display->Shown(), c.shown ? c.url : "/data/Reports/00012.PDF")
        << "a cancelled link changes nothing";
    // An accepted link in other case changes what Shown() returns, so the original spelling is put
    // back; the cancelled cases after it expect exactly that.
    if (c.shown) display->ClickLink("/data/Reports/00012.PDF");
  }
}

TEST(RecordingFilesToDelete, TheRecordingsFilesInOrderBySampleKind) {
  testsupport::TempFolder folder("delete");
  // The folder holds every kind of sample file at once, so a listing shows which one the kind
  // picks. The PDF itself and 00013.QRS must not turn up in a list.
  for (const char* name : {"00012.QRS", "00012.BAK", "00012.CMP", "00012.TAP", "00012.rx3", "00012.KZC",
                           "00012.KHI", "00012.112", "00012.PID", "00012.VQN", "00012.PDF", "00013.QRS"})
    testsupport::WriteText(folder.File(name), "x");
  const std::string pdf = folder.File("00012.PDF");
  // Compares bare file names, in the order returned, because the temporary folder's path differs
  // from run to run.
  const auto names = [&](int kind) {
    std::vector<std::string> found;
    for (const std::string& file : RecordingFilesToDelete(pdf, kind))
      found.push_back(fs::path(file).filename());
    return found;
  };
  struct Case {
    int kind;
    const char* sample;  // nullptr: none
  };
  // Kinds 1 and -1 have no sample file, which leaves four names; the others put theirs between the
  // BAK and the PID.
  constexpr Case kCases[] = {{0, "00012.CMP"}, {2, "00012.TAP"}, {3, "00012.rx3"}, {4, "00012.KZC"},
                             {5, "00012.KHI"}, {6, "00012.112"}, {1, nullptr},     {-1, nullptr}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.kind);
    std::vector<std::string> want = {"00012.QRS", "00012.BAK"};
    if (c.sample != nullptr) want.push_back(c.sample);
    want.push_back("00012.PID");
    want.push_back("00012.VQN");
    EXPECT_EQ(names(c.kind), want);
  }
  // With two of the five files gone the other three keep their order.
  fs::remove(folder.File("00012.BAK"));
  fs::remove(folder.File("00012.PID"));
  EXPECT_EQ(names(0), (std::vector<std::string>{"00012.QRS", "00012.CMP", "00012.VQN"}))
      << "missing files skipped";
}

// Hosts the browser window in a screen layout over a temporary folder with one recording and its
// PDF. A test sets choice_ and answer_yes_ before the offer runs, then reads asked_, the prompt's
// log and the folder.
class DocumentBrowser : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    AddDialogResources(platform::Resources().ExePack());
    win::SetPrompt(&prompt_);
    // Answers the delete choice while it is modal, since nobody is there to click. Returning false
    // for other modal windows leaves them unhandled.
    win::Windows().SetModalIdleHandler([this](win::Window* modal) {
      auto* choice = dynamic_cast<TDeleteChoiceDlg*>(modal);
      if (choice == nullptr) return false;
      ++asked_;
      // The offer comes after the first paint has finished, never inside it.
      const CDocumentBrowserWnd* window = Hosted<CDocumentBrowserWnd>();
      // The checks run from left to right, so a window that is gone or has no record gives false
      // instead of a null access.
      painted_before_offer_ = window != nullptr && win::Windows().RecordOf(*window) != nullptr &&
                              win::Windows().RecordOf(*window)->paint != nullptr;
      // The yes/no question follows as soon as the choice has ended, so its answer has to be
      // queued before EndDialog.
      prompt_.QueueAnswer(answer_yes_ ? win::kIdYes : win::kIdNo);
      choice->EndDialog(choice_);
      return true;
    });
    // Seven files in all, the count that later tests compare with Remaining() to show that nothing
    // was deleted.
    for (const char* name :
         {"00012.QRS", "00012.BAK", "00012.CMP", "00012.TAP", "00012.PID", "00012.VQN", "00012.PDF"})
      testsupport::WriteText(folder_.File(name), "x");
    pdf_ = folder_.File("00012.PDF");
  }

  // Layout 18: the browser window filling the view.
  void ShowBrowser(int width = 1000, int height = 700) {
    ShowLayout(
        [](CViewConfiguration& root) {
          root.AddChild(std::make_unique<CDocumentBrowserWindowConfig>(TopLeft(), gfx::Size{300, 280},
                                                                       gfx::Size{1000, 1000}, false));
        },
        width, height);
  }
  // Sets the two values that an export leaves for the window, later read back through
  // kDeleteOfferField and kSampleKindField. ASSERT_TRUE returns from this helper only, so after a
  // failed open the calling test still goes on.
  void OpenExportedPdf(int offer, int sample_kind) {
    ASSERT_TRUE(doc_->OnOpenDocument(pdf_));
    doc_->GetViewFields().report_values = {offer, sample_kind};
  }
  // Gives nullptr when no browser window is hosted, when the window could not make its browser, or
  // when the display is of another type; tests check it before use.
  RecordingDocumentDisplay* Display() const {
    CDocumentBrowserWnd* window = Hosted<CDocumentBrowserWnd>();
    if (window == nullptr || window->GetBrowser() == nullptr) return nullptr;
    return dynamic_cast<RecordingDocumentDisplay*>(&window->GetBrowser()->GetDisplay());
  }
  std::vector<std::string> Remaining() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.Path())) names.push_back(entry.path().filename());
    // directory_iterator promises no order, so the names are sorted to compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::TempFolder folder_{"browser"};
  std::string pdf_;
  win::ScriptedPrompt prompt_;
  // The button the delete choice ends with, then the answer to the yes/no question after it.
  int choice_ = DeleteDialog::kDeleteId;
  bool answer_yes_ = true;
  // Counts the delete choices shown, not the yes/no questions; those are counted in the prompt's
  // log.
  int asked_ = 0;
  bool painted_before_offer_ = false;
  // Paths the window asked to drop from the recent files, in order of the calls.
  std::vector<std::string> removed_recent_;
  std::vector<int> exit_codes_;

 private:
  // The application's recent files and automation run, as the window reaches them.
  class Session : public views::ApplicationSession {
   public:
    explicit Session(DocumentBrowser& test) : test_(test) {}
    // Stores a copy as std::string, because the view's characters need not outlive the call.
    void RemoveRecentFile(std::string_view path) override { test_.removed_recent_.emplace_back(path); }
    void EndAutomation(int exit_code) override { test_.exit_codes_.push_back(exit_code); }

   private:
    DocumentBrowser& test_;
  };
  // Declared after the lists it writes to and before installed_: members are destroyed in reverse,
  // so the session is uninstalled first and never outlives its targets.
  Session session_{*this};
  views::ScopedApplicationSession installed_{session_};
};

TEST_F(DocumentBrowser, ShowsTheDocumentAndFollowsTheLayout) {
  OpenExportedPdf(0, -1);
  ShowBrowser();
  RecordingDocumentDisplay* display = Display();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->Shown(), pdf_);
  const gfx::Rect client = Hosted<CDocumentBrowserWnd>()->GetClientRect();
  const std::vector<std::string>& log = display->Log();
  ASSERT_GE(log.size(), 3u);
  // The display is first placed at a fixed rectangle and sent to the document; the placement to
  // the client area comes later, at no fixed index, so it is searched for.
  EXPECT_EQ(log[0], "place 10 10 500 500");
  EXPECT_EQ(log[1], "navigate " + pdf_);
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "place 0 0 " + std::to_string(client.right) + " " + std::to_string(client.bottom)),
            log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "refresh"), log.end()) << "every paint reloads";
  EXPECT_TRUE(exit_codes_.empty());
}

// The page keys turn the viewer's pages in the window that has the keys; a click gives them.
TEST_F(DocumentBrowser, PageKeysTurnThePagesOfTheDocument) {
  OpenExportedPdf(0, -1);
  ShowBrowser();
  RecordingDocumentDisplay* display = Display();
  ASSERT_NE(display, nullptr);
  CDocumentBrowserWnd& window = *Hosted<CDocumentBrowserWnd>();
  // Keys go to the window with the focus, so without this the presses below would not be sure to
  // reach the browser.
  window.TakeKeys();
  ASSERT_TRUE(window.HasFocus());
  display->ClearLog();
  for (const int key : {win::kVkNext, win::kVkPrior, win::kVkEnd, win::kVkHome}) win::Windows().PressKey(key);
  win::Windows().RunPending();
  std::vector<std::string> turns;
  for (const std::string& line : display->Log()) {
    // Keeps the page turns only, as other log lines do not matter here.
    if (line.starts_with("page ")) turns.push_back(line);
  }
  EXPECT_EQ(turns, (std::vector<std::string>{"page next", "page previous", "page last", "page first"}));
}

TEST_F(DocumentBrowser, NavigatesAgainOnHints1005And2057WithoutObject) {
  OpenExportedPdf(0, -1);
  ShowBrowser();
  RecordingDocumentDisplay* display = Display();
  ASSERT_NE(display, nullptr);
  THintObject object;
  struct Case {
    const char* name;
    int hint;
    THintObject* object;
    bool navigates;
  };
  // Only 1005 and 2057 navigate, and only with a null object; the same 1005 with an object is
  // ignored.
  const Case cases[] = {{"1005", 1005, nullptr, true},
                        {"2057", 2057, nullptr, true},
                        {"1005 with an object", 1005, &object, false},
                        {"another hint", 1002, nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display->ClearLog();
    doc_->UpdateAllViews(nullptr, c.hint, c.object);
    const std::vector<std::string> want =
        c.navigates ? std::vector<std::string>{"navigate " + pdf_} : std::vector<std::string>{};
    // Cancelled addresses are collected too, so a navigation that the path filter stopped would
    // also show up as a difference. Other lines, such as repaints, are left out.
    std::vector<std::string> navigations;
    for (const std::string& line : display->Log())
      if (line.rfind("navigate", 0) == 0 || line.rfind("cancelled", 0) == 0) navigations.push_back(line);
    EXPECT_EQ(navigations, want);
  }
}

TEST_F(DocumentBrowser, ADisplayThatCannotBeMadeEndsTheRunWithCode33) {
  SetDocumentDisplayFactory([](win::Window&) { return nullptr; });
  // The offer is set on purpose: asked_ staying 0 then shows that the missing display held it
  // back.
  OpenExportedPdf(1, 0);
  ShowBrowser();
  win::Windows().RunPending();
  // The factory is global, so it is reset before the first assertion that can leave the test;
  // otherwise later tests would get no display.
  SetDocumentDisplayFactory({});
  CDocumentBrowserWnd* window = Hosted<CDocumentBrowserWnd>();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetBrowser(), nullptr);
  EXPECT_EQ(exit_codes_, std::vector<int>{33});
  EXPECT_EQ(asked_, 0) << "nothing shown, nothing offered";
  EXPECT_EQ(Remaining().size(), 7u);
}

TEST_F(DocumentBrowser, YesDeletesTheRecordingButKeepsThePdfAndItsRecentEntry) {
  OpenExportedPdf(1, 0);
  ShowBrowser();
  // ShowBrowser already paints, yet the choice appears only once RunPending handles the posted
  // offer.
  EXPECT_EQ(asked_, 0) << "the first paint only posts the offer";
  win::Windows().RunPending();
  EXPECT_EQ(asked_, 1);
  EXPECT_TRUE(painted_before_offer_);
  const std::string question = platform::Resources().LoadString(TDeleteChoiceDlg::kConfirmQuestion);
  ASSERT_EQ(prompt_.Log().size(), 1u);
  EXPECT_EQ(prompt_.Log()[0].text, question);
  EXPECT_EQ(prompt_.Log()[0].style, win::kMbYesNo | win::kMbIconQuestion | win::kMbDefButton2)
      << "No is the default";
  // Every other file of the recording's name goes with it (a tape file the next recording of the
  // number would take for its samples); the report stays.
  EXPECT_EQ(Remaining(), (std::vector<std::string>{"00012.PDF"}));
  // The entry removed is that of the QRS file; the PDF's own entry is not touched.
  EXPECT_EQ(removed_recent_, std::vector<std::string>{folder_.File("00012.QRS")});
  // The offer is used up: 0 and -1 are the same values as for a PDF without an offer, which is why
  // the repaint below asks nothing.
  EXPECT_EQ(doc_->GetViewFields().report_values[CDocumentBrowserWnd::kDeleteOfferField], 0);
  EXPECT_EQ(doc_->GetViewFields().report_values[CDocumentBrowserWnd::kSampleKindField], -1);
  EXPECT_EQ(Display()->Shown(), pdf_);

  // A second repaint offers nothing.
  Hosted<CDocumentBrowserWnd>()->Invalidate();
  win::Windows().RunPending();
  EXPECT_EQ(asked_, 1);
}

// A recording read on another system names its files in lower case: the delete takes them all,
// and the recent entry under that spelling.
TEST_F(DocumentBrowser, YesDeletesALowerCaseRecordingWhole) {
  // The TAP file and the PDF keep their upper-case names, so the delete meets both spellings in
  // one folder.
  for (const char* name : {"00012.QRS", "00012.BAK", "00012.CMP", "00012.PID", "00012.VQN"}) {
    std::string lower = name;
    // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    fs::rename(folder_.File(name), folder_.File(lower));
  }
  OpenExportedPdf(1, 0);
  ShowBrowser();
  win::Windows().RunPending();
  EXPECT_EQ(Remaining(), (std::vector<std::string>{"00012.PDF"}));
  EXPECT_EQ(removed_recent_, std::vector<std::string>{folder_.File("00012.qrs")});
}

TEST_F(DocumentBrowser, NoOrNoOfferKeepsEveryFile) {
  struct Case {
    const char* name;
    int offer;
    int choice;
    bool yes;
    int asked;
    size_t questions;
  };
  // The two counts tell how far the dialogue got: "No" passes the choice and one question, Cancel
  // stops at the choice, and without an offer neither appears.
  constexpr Case kCases[] = {{"answered no", 1, DeleteDialog::kDeleteId, false, 1, 1},
                             {"choice cancelled", 1, win::kIdCancel, true, 1, 0},
                             {"no offer left by an export", 0, DeleteDialog::kDeleteId, true, 0, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    asked_ = 0;
    prompt_.ClearLog();
    choice_ = c.choice;
    answer_yes_ = c.yes;
    OpenExportedPdf(c.offer, 0);
    ShowBrowser();
    win::Windows().RunPending();
    EXPECT_EQ(asked_, c.asked);
    EXPECT_EQ(prompt_.Log().size(), c.questions);
    EXPECT_EQ(Remaining().size(), 7u);
    EXPECT_TRUE(removed_recent_.empty());
    // Each case opens the document and hosts the window anew, so the view is closed first. The
    // files can be reused because no case deletes one.
    CloseView();
  }
}

// The report gone from its name before the first paint (renamed with its recording as that was
// finalized on the way, or removed): the view shows nothing, so it offers nothing to delete, even
// to a user who would say Yes.
TEST_F(DocumentBrowser, AReportGoneBeforeItsFirstPaintOffersNothing) {
  OpenExportedPdf(1, 0);
  // The removal comes after the open, which needs the file, and before ShowBrowser, whose first
  // paint finds it missing.
  fs::remove(pdf_);
  ShowBrowser();
  win::Windows().RunPending();
  EXPECT_EQ(asked_, 0);
  EXPECT_TRUE(prompt_.Log().empty());
  EXPECT_EQ(Remaining().size(), 6u) << "the recording's files stay";
  EXPECT_TRUE(removed_recent_.empty());
  // The offer is cleared even though it was not made, so a later paint cannot bring it up.
  EXPECT_EQ(doc_->GetViewFields().report_values[CDocumentBrowserWnd::kDeleteOfferField], 0);
}

// A delete that cannot take every file of the recording takes none and says why, and the
// recording keeps its recent entry: a second sample file whose name differs only in case (which
// is the recording's cannot be told), or a file the system refuses to remove.
TEST_F(DocumentBrowser, ADeleteThatCannotTakeEveryFileTakesNoneAndSaysWhy) {
  struct Case {
    const char* name;
    const char* twin;     // planted beside the recording's files, or nullptr
    const char* refused;  // a file the system refuses to remove, or nullptr
    const char* named;    // what the message names
  };
  // The voice index comes last in the list of files to delete. Removing them one by one would lose
  // the QRS, BAK, CMP and PID before the refusal, so this case shows that the delete takes all or
  // nothing.
  constexpr Case kCases[] = {
      {"sample files that differ in case", "00012.cmp", nullptr, "00012.cmp"},
      {"sample file refused", nullptr, "00012.CMP", "00012.CMP"},
      {"voice index refused", nullptr, "00012.VQN", "00012.VQN"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    prompt_.ClearLog();
    if (c.twin != nullptr) testsupport::WriteText(folder_.File(c.twin), "another recording's samples");
    testsupport::UndeletableFiles undeletable;
    // Where the system cannot mark files the case is skipped. Nothing needs undoing then: the
    // cases with a refused file plant no twin, and the view is not open yet.
    if (c.refused != nullptr && !undeletable.Mark(folder_.File(c.refused))) {
      std::printf("skipped: %s (files cannot be marked immutable here)\n", c.name);
      continue;
    }
    // Taken after the twin is planted, so the twin must survive as well.
    const std::vector<std::string> before = Remaining();
    OpenExportedPdf(1, 0);
    ShowBrowser();
    win::Windows().RunPending();
    EXPECT_EQ(Remaining(), before);
    EXPECT_TRUE(removed_recent_.empty());
    ASSERT_EQ(prompt_.Log().size(), 2u) << "the question, then why nothing was deleted";
    // The message must hold the file's full path, not just its name.
    EXPECT_NE(prompt_.Log()[1].text.find(folder_.File(c.named)), std::string::npos) << prompt_.Log()[1].text;
    EXPECT_EQ(prompt_.Log()[1].style, win::kMbOk | win::kMbIconExclamation);
    // The mark is lifted before the next case and before the temporary folder is cleared away,
    // since either may need to remove the file.
    undeletable.Clear();
    if (c.twin != nullptr) fs::remove(folder_.File(c.twin));
    CloseView();
  }
}

}  // namespace
