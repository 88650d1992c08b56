// The document's host is the application session that the windows and tools below the
// application reach through the document.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app_fixture.h"
#include "core/automation_command_line_info.h"
#include "document/document_host.h"
#include "document/file_version.h"
#include "support/test_recordings.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;

using AppSessionTest = AppTest;

TEST_F(AppSessionTest, TheDocumentsHostOpensRecordingsAndKeepsTheRecentFiles) {
  const fs::path first = MakeSyntheticRecording(Folder("rec") / "00001", 2);
  const fs::path second = MakeSyntheticRecording(Folder("rec") / "00002", 2);
  ASSERT_TRUE(Start({first.string()}));
  document::DocumentHost& host = Doc().GetHost();

  EXPECT_EQ(host.OpenDocumentFile(second.string()), &Doc());
  EXPECT_EQ(Doc().GetPathName(), second.string());
  EXPECT_EQ(host.OpenDocumentFile((Folder("rec") / "00003.QRS").string()), nullptr);
  ASSERT_EQ(app_->GetRecentFileName(0), second.string());
  ASSERT_EQ(app_->GetRecentFileName(1), first.string());

  host.RemoveRecentFile(first.string());
  host.RemoveRecentFile("/nowhere/00009.QRS");  // not listed: nothing changes
  EXPECT_EQ(app_->GetRecentFileName(0), second.string());
  EXPECT_EQ(app_->GetRecentFileName(1), "");
}

TEST_F(AppSessionTest, TheDocumentsHostSharesTheApplicationsFlags) {
  ASSERT_TRUE(Start({}));
  document::DocumentHost& host = Doc().GetHost();

  host.SetFileFormatVersion(document::kOldFormatFileVersion);
  EXPECT_EQ(app_->GetFileFormatVersion(), document::kOldFormatFileVersion);
  EXPECT_EQ(host.GetFileFormatVersion(), document::kOldFormatFileVersion);
  host.SetFileFormatVersion(document::kCurrentFileVersion);

  host.SetBatchRunning(1);
  EXPECT_EQ(AutomationInfo().IsBatchRunning(), 1);
  EXPECT_TRUE(host.IsBatchRunning());
  host.SetBatchRunning(0);
  host.SetBatchFileResult(2);
  EXPECT_EQ(host.GetBatchFileResult(), 2);
  host.SetBatchFileResult(0);

  host.SetAnalysisAborted(1);
  EXPECT_EQ(IsAnalysisAborted(), 1);
  EXPECT_EQ(host.IsAnalysisAborted(), 1);
  host.SetAnalysisAborted(0);

  EXPECT_EQ(host.GetAnalysisLibraryVersionText(), app_->GetAnalysisLibraryVersionText());
}

}  // namespace
}  // namespace coretest
