// Where the program finds the files it ships, how they reach the main folder, and its registration
// with the user's desktop: only the user's folders, only what is missing, once.
#include "platform/installation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/io_error.h"
#include "platform/test_dir.h"
#include "support/child_run.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::MakeTestDir;
using testing_support::ReadText;

// The file with its folders.
void WriteInstalledText(const fs::path& file, std::string_view text) {
  // Existing folders are accepted here, so several files can be put into one tree in any order.
  fs::create_directories(file.parent_path());
  testing_support::WriteText(file, text);
}

// A share folder as the build stages it and the install lays it out.
ProgramShare MakeShare(const fs::path& root) {
  // The paths come from ProgramShare itself, so the tests use its layout instead of spelling out a
  // second one that could drift from it.
  const ProgramShare share{root};
  WriteInstalledText(share.Files() / "ZK470.let", "{\\rtf1 letter}");
  WriteInstalledText(share.Files() / "Main_Logo.bmp", "BM logo");
  // TryExec, Exec and Icon carry the bare name zk470. The registration test expects Exec and Icon
  // to come out as full paths and TryExec to be gone, while the MimeType line passes through as
  // written here.
  WriteInstalledText(
      share.DesktopEntry(),
      "[Desktop Entry]\nType=Application\nName=ZK-470\nTryExec=zk470\nExec=zk470 %f\nIcon=zk470\n"
      "MimeType=application/x-zk470-document;\n");
  WriteInstalledText(share.MimePackage(), "<mime-info/>\n");
  WriteInstalledText(share.Icon(256), "PNG");
  return share;
}

// The lookup tries the share folder beside the executable's bin folder first and its second
// argument after that. No executable is created at any of these paths, so the answer depends on
// the share folders alone.
TEST(ProgramShareTest, InstalledBesideTheExecutableElseTheBuildCopy) {
  const fs::path root = MakeTestDir();
  const fs::path prefix = root / "prefix";
  MakeShare(prefix / "share");
  const fs::path build_share = root / "build" / "share";
  MakeShare(build_share);

  const std::optional<ProgramShare> installed = FindProgramShare(prefix / "bin" / "zk470", build_share);
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->root, prefix / "share");

  // From build/src/app/zk470 the installed layout would put the share at build/src/share, which
  // does not exist, so the second argument is returned.
  const std::optional<ProgramShare> development =
      FindProgramShare(root / "build" / "src" / "app" / "zk470", build_share);
  ASSERT_TRUE(development);
  EXPECT_EQ(development->root, build_share);

  // With no share in either place the result is empty. Two empty paths give the same answer and do
  // not throw.
  EXPECT_FALSE(FindProgramShare(root / "elsewhere" / "bin" / "zk470", root / "gone"));
  EXPECT_FALSE(FindProgramShare({}, {}));
}

TEST(ProgramShareTest, CopyMissingFilesKeepsTheClinicsOwn) {
  const fs::path root = MakeTestDir();
  const ProgramShare share = MakeShare(root / "share");
  const fs::path main_folder = root / "home" / "ZK-470";
  // Same name as a shipped file but other content: a copy that compared contents, or always
  // overwrote, would lose the clinic's logo.
  WriteInstalledText(main_folder / "Main_Logo.bmp", "the clinic's logo");

  // The result lists the names that were copied. Main_Logo.bmp is already there, so only ZK470.let
  // is reported, and the repeated call below finds nothing left to copy.
  EXPECT_EQ(CopyMissingFiles(share.Files(), main_folder), std::vector<std::string>{"ZK470.let"});
  EXPECT_EQ(ReadText(main_folder / "ZK470.let"), "{\\rtf1 letter}");
  EXPECT_EQ(ReadText(main_folder / "Main_Logo.bmp"), "the clinic's logo");
  EXPECT_TRUE(CopyMissingFiles(share.Files(), main_folder).empty());

  // A main folder that cannot be made is an error, not a silent start without templates.
  WriteInstalledText(root / "file", "x");
  // The parent here is a regular file, so no folder can be made below it.
  EXPECT_THROW((void)CopyMissingFiles(share.Files(), root / "file" / "ZK-470"), IoError);
}

// Gives each test its own share and a user's desktop made of folders under one test directory, so
// nothing reaches the real home. root_ must stay declared before share_, because members are
// initialised in declaration order and share_ is built from root_.
class DesktopRegistrationTest : public testing::Test {
 protected:
  DesktopRegistrationTest() : root_(MakeTestDir()), share_(MakeShare(root_ / "prefix" / "share")) {
    desktop_.data_home = root_ / "home" / ".local" / "share";
    desktop_.config_home = root_ / "home" / ".config";
    // This folder is not created here. A test that wants something installed system-wide writes it
    // itself, and the first-start test can check that the folder still does not exist.
    desktop_.data_dirs = {root_ / "system"};
    // Stands in for the real database update: it records the folder it was given and reports
    // success. Tests count the entries in updated_ to see whether an update ran.
    desktop_.update_mime_database = [this](const fs::path& folder) {
      updated_.push_back(folder);
      return true;
    };
  }

  // These paths are worked out from desktop_ at each call, so they follow a test that changes
  // data_home or config_home.
  fs::path UserEntry() const { return desktop_.data_home / "applications" / kDesktopEntryName; }
  fs::path UserType() const { return desktop_.data_home / "mime" / "packages" / kMimePackageName; }
  fs::path MimeApps() const { return desktop_.config_home / "mimeapps.list"; }

  fs::path root_;
  ProgramShare share_;
  UserDesktop desktop_;
  std::vector<fs::path> updated_;
};

TEST_F(DesktopRegistrationTest, FirstStartRegistersForTheUserAndTheSecondWritesNothing) {
  const fs::path program = root_ / "prefix" / "bin" / "zk470";
  const DesktopRegistration first = RegisterForUser(share_, program, desktop_);
  EXPECT_EQ(first.problem, "");
  EXPECT_EQ(first.written, (std::vector<std::string>{"file type", "desktop entry", "default application"}));

  EXPECT_EQ(ReadText(UserType()), "<mime-info/>\n");
  // The update is given the mime folder, not the packages folder below it where the file was
  // written, and it runs once.
  EXPECT_EQ(updated_, std::vector<fs::path>{desktop_.data_home / "mime"});
  // The entry starts this very program and shows its icon, wherever it was installed.
  const std::string entry = ReadText(UserEntry());
  // The leading line break ties the match to the start of a line. Without it, "Exec=" would also
  // be found inside "TryExec=".
  EXPECT_NE(entry.find("\nExec=" + program.string() + " %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=" + share_.Icon(256).string() + "\n"), std::string::npos) << entry;
  EXPECT_EQ(entry.find("TryExec"), std::string::npos) << entry;
  EXPECT_NE(entry.find("MimeType=application/x-zk470-document;"), std::string::npos) << entry;
  EXPECT_EQ(ReadText(MimeApps()), "[Default Applications]\napplication/x-zk470-document=zk470.desktop;\n");

  const DesktopRegistration second = RegisterForUser(share_, program, desktop_);
  EXPECT_TRUE(second.written.empty());
  EXPECT_EQ(second.problem, "");
  // Still the one update from the first start: when no type file is written, the database is not
  // rebuilt.
  EXPECT_EQ(updated_.size(), 1u);
  EXPECT_FALSE(fs::exists(root_ / "system")) << "a system folder was written";
}

// The system files differ from the shipped entry, so being there under the right name is enough.
// The default application is still written, since that choice lives in the user's own
// mimeapps.list.
TEST_F(DesktopRegistrationTest, WhatASystemFolderHoldsIsNotCopiedForTheUser) {
  WriteInstalledText(root_ / "system" / "applications" / kDesktopEntryName, "[Desktop Entry]\n");
  WriteInstalledText(root_ / "system" / "mime" / "packages" / kMimePackageName, "<mime-info/>\n");

  const DesktopRegistration result = RegisterForUser(share_, "/usr/bin/zk470", desktop_);
  EXPECT_EQ(result.written, std::vector<std::string>{"default application"});
  EXPECT_FALSE(fs::exists(UserEntry()));
  EXPECT_FALSE(fs::exists(UserType()));
  EXPECT_TRUE(updated_.empty());
}

// Each case replaces mimeapps.list and registers again in the same home, so after the first pass
// only this list is still in question. A new default goes after the last entry of its section,
// before the blank line that ends it; without such a section, one is added at the end after a
// blank line.
TEST_F(DesktopRegistrationTest, TheUsersMimeappsListKeepsItsChoicesAndOtherLines) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // empty: unchanged
  };
  const Case cases[] = {
      {"another program is the user's default",
       "[Default Applications]\napplication/x-zk470-document=other.desktop;\n", ""},
      {"defaults of other types and other sections stay",
       "[Added Associations]\ntext/plain=edit.desktop;\n\n[Default Applications]\ntext/html=web.desktop;\n\n"
       "[Removed Associations]\nimage/png=x.desktop;\n",
       "[Added Associations]\ntext/plain=edit.desktop;\n\n[Default Applications]\ntext/html=web.desktop;\n"
       "application/x-zk470-document=zk470.desktop;\n\n[Removed Associations]\nimage/png=x.desktop;\n"},
      {"no defaults section yet", "[Added Associations]\ntext/plain=edit.desktop;\n",
       "[Added Associations]\ntext/plain=edit.desktop;\n\n[Default Applications]\n"
       "application/x-zk470-document=zk470.desktop;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteInstalledText(MimeApps(), c.before);
    (void)RegisterForUser(share_, "/opt/zk/bin/zk470", desktop_);
    EXPECT_EQ(ReadText(MimeApps()), c.after.empty() ? c.before : c.after);
  }
}

// A pipe in place of the user's mimeapps.list is neither read (nobody writes into it) nor replaced:
// the registration says so and does the rest.
TEST_F(DesktopRegistrationTest, APipeInPlaceOfTheMimeappsListIsReportedNotWaitedOn) {
  fs::create_directories(MimeApps().parent_path());
  ASSERT_EQ(::mkfifo(MimeApps().c_str(), 0600), 0);
  // Opening a pipe can block until somebody opens the other end. Run in a child, a registration
  // that waits shows up as a missing outcome instead of hanging the test. The child hands back one
  // string, so the problem and the written items are joined as "problem|item,item,".
  const std::optional<std::string> outcome = testsupport::RunInChild([this] {
    const DesktopRegistration result = RegisterForUser(share_, "/opt/zk/bin/zk470", desktop_);
    std::string text = result.problem + "|";
    for (const std::string& written : result.written) text += written + ",";
    return text;
  });
  ASSERT_TRUE(outcome.has_value()) << "the registration waited";
  EXPECT_NE(outcome->find(MimeApps().string()), std::string::npos) << *outcome;
  EXPECT_NE(outcome->find("|file type,desktop entry,"), std::string::npos) << *outcome;
  EXPECT_EQ(outcome->find("default application"), std::string::npos) << *outcome;
  EXPECT_TRUE(fs::is_fifo(MimeApps()));
}

// Two independent causes are set up at once, and both must appear in the one problem text. The
// default application is still written because config_home lies outside the broken data home.
TEST_F(DesktopRegistrationTest, FailuresAreReportedAndTheRestIsStillRegistered) {
  fs::remove(share_.MimePackage());
  // The data home is a file: neither the type nor the entry can go there.
  desktop_.data_home = root_ / "home" / "data-file";
  WriteInstalledText(desktop_.data_home, "x");
  const DesktopRegistration result = RegisterForUser(share_, "/opt/zk/bin/zk470", desktop_);
  EXPECT_NE(result.problem.find(share_.MimePackage().string()), std::string::npos) << result.problem;
  EXPECT_NE(result.problem.find("data-file"), std::string::npos) << result.problem;
  EXPECT_EQ(result.written, std::vector<std::string>{"default application"});

  desktop_.data_home = root_ / "home" / ".local" / "share";
  desktop_.update_mime_database = [](const fs::path&) { return false; };
  // The package is put back and the data home is usable again, so the failing database update is
  // the new cause under test.
  WriteInstalledText(share_.MimePackage(), "<mime-info/>\n");
  EXPECT_NE(RegisterForUser(share_, "/opt/zk/bin/zk470", desktop_).problem.find("update-mime-database"),
            std::string::npos);
}

TEST(DesktopExecLineTest, QuotesWhatTheEntryFormatReserves) {
  const struct {
    const char* program;
    const char* want;
  } cases[] = {
      {"/usr/bin/zk470", "/usr/bin/zk470 %f"},
      {"/home/dr x/zk470", "\"/home/dr x/zk470\" %f"},
      {"/opt/a$b/zk\"470", "\"/opt/a\\\\$b/zk\\\\\"470\" %f"},
      {"/opt/a\\b/zk470", "\"/opt/a\\\\\\\\b/zk470\" %f"},
      {"/opt/100%/zk470", "/opt/100%%/zk470 %f"},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopExecLine(c.program), c.want) << c.program;
}

}  // namespace
}  // namespace platform
