// The application as the document asks it, and as the windows and tools below the application
// reach it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analysis_run.h"
#include "core/app_fixture.h"
#include "core/automation_command_line_info.h"
#include "document/document_host.h"
#include "document/file_version.h"
#include "support/test_files.h"
#include "support/test_recordings.h"
#include "tools/import_fixture.h"
#include "views/application_session.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;

using AppSessionTest = AppTest;

TEST_F(AppSessionTest, TheSessionOpensRecordingsAndKeepsTheRecentFiles) {
  const fs::path first = MakeSyntheticRecording(Folder("rec") / "00001", 2);
  const fs::path second = MakeSyntheticRecording(Folder("rec") / "00002", 2);
  ASSERT_TRUE(Start({first.string()}));
  views::ApplicationSession& session = views::Session();

  EXPECT_EQ(session.OpenDocumentFile(second.string()), &Doc());
  EXPECT_EQ(Doc().GetPathName(), second.string());
  EXPECT_EQ(session.OpenDocumentFile((Folder("rec") / "00003.QRS").string()), nullptr);
  ASSERT_EQ(app_->GetRecentFileName(0), second.string());
  ASSERT_EQ(app_->GetRecentFileName(1), first.string());

  session.RemoveRecentFile(first.string());
  session.RemoveRecentFile("/nowhere/00009.QRS");  // not listed: nothing changes
  EXPECT_EQ(app_->GetRecentFileName(0), second.string());
  EXPECT_EQ(app_->GetRecentFileName(1), "");
}

// File > Open of an exchange file: the application converts it and opens the recording it gives,
// which becomes the newest recent file; a malformed one is refused with the conversion's message.
TEST_F(AppSessionTest, AnExchangeFileIsConvertedBeforeTheDocumentOpensIt) {
  const std::string lines =
      "NAME\tMuster\r\nPATID\t4711\r\nBIRTHDAY\t01.02.1950\r\nPACER\t0\r\n"
      "HEIGHT\t180\r\nWEIGHT\t75\r\nSEX\t1\r\nDATE\t31.12.2003\r\nTIME\t07:05:09\r\n";
  struct Case {
    const char* name;
    std::string text;
    bool opened;
  };
  const Case cases[] = {
      {"well formed", lines, true},
      {"a tenth line", lines + "\r\n", false},
  };
  const fs::path first = MakeSyntheticRecording(Folder("rec") / "00001", 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Start({first.string()}));
    const fs::path folder = Folder(std::string("kzt ") + c.name);
    testsupport::WriteBytes(folder / "name.KHI", importtest::SilentKhi(2));
    testsupport::WriteText(folder / "name.KZT", c.text);
    prompt_.ClearLog();

    CZK470Doc* opened = views::Session().OpenDocumentFile((folder / "name.KZT").string());

    std::vector<std::string> messages;
    for (const auto& asked : prompt_.Log())
      if (asked.kind == "message") messages.push_back(asked.text);
    if (c.opened) {
      EXPECT_EQ(opened, &Doc());
      EXPECT_EQ(Doc().GetPathName(), (folder / "name.QRS").string());
      EXPECT_EQ(Doc().GetPatientData().surname, "Muster");
      EXPECT_EQ(app_->GetRecentFileName(0), (folder / "name.QRS").string());
      EXPECT_TRUE(messages.empty());
    } else {
      EXPECT_EQ(opened, nullptr);
      EXPECT_EQ(Doc().GetPathName(), first.string());
      EXPECT_EQ(app_->GetRecentFileName(0), first.string());
      EXPECT_EQ(messages,
                std::vector<std::string>{"Errors occured during converting to ZK-470 file format."});
      EXPECT_TRUE(fs::exists(folder / "name.KZT"));
    }
    app_.reset();
  }
}

TEST_F(AppSessionTest, TheDocumentsHostAndTheSessionShareTheApplicationsFlags) {
  ASSERT_TRUE(Start({}));
  document::DocumentHost& host = Doc().GetHost();
  views::ApplicationSession& session = views::Session();

  session.SetFileFormatVersion(document::kOldFormatFileVersion);
  EXPECT_EQ(app_->GetFileFormatVersion(), document::kOldFormatFileVersion);
  EXPECT_EQ(host.GetFileFormatVersion(), document::kOldFormatFileVersion);
  session.SetFileFormatVersion(document::kCurrentFileVersion);

  session.SetBatchRunning(1);
  EXPECT_EQ(AutomationInfo().IsBatchRunning(), 1);
  EXPECT_TRUE(host.IsBatchRunning());
  session.SetBatchRunning(0);

  // The analysis run and the automation share the aborted flag; the session's analysis clears it.
  ASSERT_NE(app_->GetAnalysisRun(), nullptr);
  app_->GetAnalysisRun()->SetAnalysisAborted(1);
  EXPECT_EQ(IsAnalysisAborted(), 1);
  EXPECT_EQ(app_->GetAnalysisRun()->IsAnalysisAborted(), 1);
  app_->GetAnalysisRun()->SetAnalysisAborted(0);

  EXPECT_EQ(session.GetAnalysisLibraryVersionText(), app_->GetAnalysisLibraryVersionText());
}

// What a batch hears: a recording the document refuses (no sample file) fails that file without
// a message, and an analysis that was cancelled or failed stops the batch.
TEST_F(AppSessionTest, ABatchHearsOfRefusedRecordingsAndAbortedAnalyses) {
  const fs::path qrs = MakeSyntheticRecording(Folder("rec") / "00001", 2);
  const fs::path lone = Folder("lone") / "00002.QRS";
  fs::copy_file(qrs, lone);
  ASSERT_TRUE(Start({qrs.string()}));
  views::ApplicationSession& session = views::Session();
  session.SetBatchRunning(1);
  prompt_.ClearLog();

  EXPECT_EQ(session.OpenDocumentFile(lone.string()), nullptr);
  EXPECT_EQ(session.GetBatchFileResult(), 2);
  EXPECT_TRUE(prompt_.Log().empty());

  ASSERT_NE(app_->GetAnalysisRun(), nullptr);
  app_->GetAnalysisRun()->SetAnalysisAborted(1);
  EXPECT_EQ(session.GetBatchFileResult(), 1);
  EXPECT_EQ(IsAnalysisAborted(), 1);
  session.SetBatchRunning(0);
}

// The session is the running application's: once it has gone, the windows meet the defaults.
TEST_F(AppSessionTest, TheSessionGoesWithTheApplication) {
  ASSERT_TRUE(Start({}));
  const views::ApplicationSession* running = &views::Session();
  app_.reset();

  EXPECT_NE(&views::Session(), running);
  EXPECT_EQ(views::Session().OpenDocumentFile("/nowhere/00001.QRS"), nullptr);
}

}  // namespace
}  // namespace coretest
