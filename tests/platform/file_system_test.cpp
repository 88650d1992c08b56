/*
 * Runs the file helpers against real files: lookup, unique names, copy, move, replacement, folder
 * creation, stale temp files, archive marks and locks. Every test works in a folder from
 * MakeTestDir, calls a helper and then looks at what is left on disk, often counting entries so
 * that a stray temp file shows. Failures come back as values whose text names the path at fault.
 * Some reads of named pipes run in a child, because a blocked open would otherwise stop the whole
 * program. The language test swaps the shared language pack and has to put it back.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/archive.h"
#include "platform/archive_attribute.h"
#include "platform/platform_texts.h"
#include "platform/resources.h"
#include "support/child_run.h"
#include "test_dir.h"

namespace platform {
namespace {

using testing_support::CountEntries;
using testing_support::MakeTestDir;
using testing_support::ReadText;
using testing_support::WriteText;

// A hit is returned in the spelling found on disk, not the one asked for. Case folding reaches
// letters beyond ASCII such as Ü and Æ, but nothing is transliterated, so "mueller" does not find
// "Müller". The whole name must match, and a name with a folder part is no match.
TEST(FileSystem, FindsNamesIgnoringCase) {
  const auto dir = MakeTestDir();
  for (const char* name : {"00012.qrs", "Müller.QRS", "a.txt", "B.TXT", "b.txt", "ÆØÅ.cmp"})
    WriteText(dir / name, "x");
  struct Case {
    const char* name;
    const char* want;  // nullptr: not found
  };
  // For "b.TXT" both "B.TXT" and "b.txt" fit and neither is spelled that way, so byte order
  // decides: B is 0x42 and b is 0x62, which puts "B.TXT" first.
  const Case cases[] = {
      {"00012.QRS", "00012.qrs"},
      {"00012.qrs", "00012.qrs"},
      {"MÜLLER.qrs", "Müller.QRS"},
      {"müller.qrs", "Müller.QRS"},
      {"æøå.CMP", "ÆØÅ.cmp"},
      {"b.txt", "b.txt"},  // the exact spelling wins over another match
      {"b.TXT", "B.TXT"},  // else the first in byte order
      {"mueller.qrs", nullptr},
      {"00012", nullptr},
      {"", nullptr},
      {"..", nullptr},
      {"sub/a.txt", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = FindFileNoCase(dir, c.name);
    if (!c.want) {
      EXPECT_EQ(found, std::nullopt);
    } else {
      EXPECT_EQ(found, dir / c.want);
    }
  }
  EXPECT_EQ(FindFileNoCase(dir / "missing", "a.txt"), std::nullopt);
  // Neither byte is valid UTF-8. If both were decoded to the same replacement character, two
  // different files would count as one.
  EXPECT_FALSE(FileNameEqualNoCase("a\xFF", "a\xFE"));
  // The two signs are U+00D7 and U+00F7, 0x20 apart just like the upper and lower case letters
  // around them, so folding that whole range by a fixed offset would make them equal.
  EXPECT_FALSE(FileNameEqualNoCase("×", "÷")) << "multiplication and division signs are no letters";
}

TEST(FileSystem, FreeSpaceOfExistingFolderOnly) {
  const auto dir = MakeTestDir();
  EXPECT_TRUE(FreeSpaceBytes(dir).has_value());
  // No value is different from zero: a caller can tell an unknown amount from a full disk.
  EXPECT_EQ(FreeSpaceBytes(dir / "missing"), std::nullopt);
}

TEST(FileSystem, UniqueFilesAreCreatedAndNeverRepeat) {
  const auto dir = MakeTestDir();
  std::set<std::filesystem::path> names;
  for (int i = 0; i < 200; ++i) {
    // The file already exists, empty, when its name is returned. That reserves the name, so the
    // next call cannot be given the same one.
    const auto file = CreateUniqueFile(dir, "QRS");
    ASSERT_TRUE(file.has_value());
    EXPECT_TRUE(names.insert(*file).second) << *file;
    const std::string name = file->filename().string();
    // The length is the three-letter prefix, eight characters that vary and the four of ".TMP", 15
    // in all; the ending therefore starts at index 11.
    EXPECT_EQ(name.size(), 3u + 8u + 4u) << name;
    EXPECT_EQ(name.substr(0, 3), "QRS");
    EXPECT_EQ(name.substr(11), ".TMP");
    EXPECT_EQ(std::filesystem::file_size(*file), 0u);
  }
  EXPECT_EQ(CountEntries(dir), 200u);
  EXPECT_EQ(CreateUniqueFile(dir / "missing", "EMF"), std::nullopt);
}

// A caller names the fault from the reason handed back, never from an errno that later calls may
// have changed.
TEST(FileSystem, AUniqueFileThatCannotBeMadeSaysWhy) {
  const auto dir = MakeTestDir();
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the cases use it.
  std::ofstream(dir / "plain").put('x');
  struct Case {
    const char* name;
    std::filesystem::path folder;
    int error;
  };
  const Case cases[] = {{"missing folder", dir / "missing", ENOENT},
                        {"a file for a folder", dir / "plain", ENOTDIR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int error = 0;
    // Both values are cleared for each case, so a reason left over from the case before cannot be
    // taken for this one's.
    errno = 0;
    EXPECT_EQ(CreateUniqueFile(c.folder, "EMF", ".TMP", &error), std::nullopt);
    EXPECT_EQ(error, c.error);
  }
}

TEST(FileSystem, CopyReplacesOnlyWhenAskedAndKeepsTheTime) {
  struct Case {
    const char* name;
    bool target_exists;
    bool overwrite;
    bool ok;
    const char* target_after;
  };
  const Case cases[] = {
      {"new target", false, false, true, "source"},
      {"existing target kept", true, false, false, "old"},
      {"existing target replaced", true, true, true, "source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps the target of one copy from being the existing target of
    // the next.
    const auto dir = MakeTestDir();
    WriteText(dir / "a.QRS", "source");
    // The source is dated a day back so that a copy stamped with the current time would be
    // noticed.
    const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(dir / "a.QRS", old_time);
    if (c.target_exists) WriteText(dir / "b.QRS", "old");
    const FileOpResult result = CopyFile(dir / "a.QRS", dir / "b.QRS", c.overwrite);
    EXPECT_EQ(result.ok, c.ok) << result.error;
    EXPECT_EQ(ReadText(dir / "b.QRS"), c.target_after);
    EXPECT_EQ(ReadText(dir / "a.QRS"), "source");
    if (c.ok) {
      EXPECT_EQ(std::filesystem::last_write_time(dir / "b.QRS"), old_time);
    } else {
      // When the copy is refused because the target exists, the text names the target and not the
      // source.
      EXPECT_NE(result.error.find("b.QRS"), std::string::npos) << result.error;
    }
    EXPECT_EQ(CountEntries(dir), 2u) << "no temp file may stay behind";
  }
}

TEST(FileSystem, FailedCopiesNameTheFileAndChangeNothing) {
  const auto dir = MakeTestDir();
  WriteText(dir / "a.QRS", "source");
  std::filesystem::create_directory(dir / "folder");
  // Nobody writes into the pipe: opening it to read would wait for ever.
  ASSERT_EQ(::mkfifo((dir / "pipe.QRS").c_str(), 0644), 0);
  struct Case {
    const char* name;
    std::filesystem::path from;
    std::filesystem::path to;
    const char* named;
  };
  const Case cases[] = {
      {"missing source", dir / "none.QRS", dir / "b.QRS", "none.QRS"},
      {"source is a folder", dir / "folder", dir / "b.QRS", "folder"},
      {"source is a named pipe", dir / "pipe.QRS", dir / "b.QRS", "pipe.QRS"},
      {"target is a named pipe", dir / "a.QRS", dir / "pipe.QRS", "pipe.QRS"},
      {"copy onto itself", dir / "a.QRS", dir / "a.QRS", "a.QRS"},
      {"target folder missing", dir / "a.QRS", dir / "missing" / "b.QRS", "b.QRS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Overwriting is allowed throughout, so none of these refusals can be put down to a target
    // that already exists.
    const FileOpResult result = CopyFile(c.from, c.to, true);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find(c.named), std::string::npos) << result.error;
    EXPECT_EQ(ReadText(dir / "a.QRS"), "source");
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe.QRS"));
    // The three entries are a.QRS, the folder and the pipe. A b.QRS created before the fault was
    // noticed would make it four.
    EXPECT_EQ(CountEntries(dir), 3u);
  }
}

// What a name holds decides what an export asks and refuses and what a reader opens; neither the
// probe nor the open waits on a pipe that nobody writes, and only the probe tells a link.
TEST(FileSystem, ProbeAndReaderTellFilesFromLinksPipesAndFolders) {
  const auto dir = MakeTestDir();
  WriteText(dir / "file", "text");
  std::filesystem::create_symlink("file", dir / "link");
  std::filesystem::create_symlink("none", dir / "dangling link");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  std::filesystem::create_symlink("pipe", dir / "link to pipe");
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    const char* name;
    EntryKind kind;
    const char* read;  // the file's text, or why the open was refused
  };
  // The probe looks at the name itself, the open at what it leads to. So "link to pipe" is a link
  // to the probe, yet its open is refused with EINVAL just like the pipe's own.
  const Case cases[] = {
      {"missing", EntryKind::kNone, "ENOENT"}, {"file", EntryKind::kFile, "text"},
      {"link", EntryKind::kLink, "text"},      {"dangling link", EntryKind::kLink, "ENOENT"},
      {"pipe", EntryKind::kOther, "EINVAL"},   {"link to pipe", EntryKind::kLink, "EINVAL"},
      {"folder", EntryKind::kOther, "EISDIR"},
  };
  std::string expected;
  for (const Case& c : cases) {
    EXPECT_EQ(ProbeEntry(dir / c.name), c.kind) << c.name;
    expected += std::string(c.name) + ": " + c.read + "\n";
  }
  // Test expectations that fail in a child would not be counted in the parent, so the child only
  // gathers one line of text per case and the parent compares the whole.
  const std::optional<std::string> read = testsupport::RunInChild([&] {
    std::string out;
    for (const Case& c : cases) {
      out += std::string(c.name) + ": ";
      std::FILE* file = OpenRegularForReading(dir / c.name);
      if (file == nullptr) {
        // The reason has to be read straight after the failed open, before another call can change
        // errno.
        out += errno == ENOENT ? "ENOENT" : errno == EINVAL ? "EINVAL" : errno == EISDIR ? "EISDIR" : "?";
      } else {
        char buffer[16];
        out.append(buffer, std::fread(buffer, 1, sizeof buffer, file));
        std::fclose(file);
      }
      out += "\n";
    }
    return out;
  });
  ASSERT_TRUE(read.has_value()) << "an open waited on the pipe";
  EXPECT_EQ(*read, expected);
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe"));
}

// The archive mark kept in a file beside the recording: only a regular file there is a mark; a pipe
// or a folder under its name leaves the recording unarchived, and its reader never waits.
TEST(ArchiveMarkFile, OnlyARegularFileBesideTheRecordingIsAMark) {
  const auto dir = MakeTestDir();
  const auto recording = dir / "00001.QRS";
  // The mark's name is a dot, the recording's full name and a fixed suffix. The pipe and the
  // folder are put under this same name.
  const auto mark = dir / ".00001.QRS.zk470-archived";
  WriteText(recording, "recording");
  enum class At { kMark, kPipe, kFolder };
  struct Case {
    const char* name;
    At at;
    bool archived;
  };
  const Case cases[] = {
      {"the mark", At::kMark, true}, {"a pipe", At::kPipe, false}, {"a folder", At::kFolder, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before may have left a file, a pipe or a folder here; remove_all clears each of
    // them and accepts that nothing is there on the first round.
    std::filesystem::remove_all(mark);
    // The attribute means changed since the last archiving, so clearing it with false is what sets
    // the mark. HasArchiveAttribute reads the same way round: true stands for not archived.
    if (c.at == At::kMark) ASSERT_TRUE(SetArchiveAttribute(recording, false, ArchiveMarkPlace::kMarkerFile));
    if (c.at == At::kPipe) ASSERT_EQ(::mkfifo(mark.c_str(), 0644), 0);
    if (c.at == At::kFolder) std::filesystem::create_directory(mark);
    const std::optional<std::string> archived = testsupport::RunInChild([&] {
      return std::string(HasArchiveAttribute(recording, ArchiveMarkPlace::kMarkerFile) ? "changed"
                                                                                       : "archived");
    });
    ASSERT_TRUE(archived.has_value()) << "the mark's reader waited";
    EXPECT_EQ(*archived, c.archived ? "archived" : "changed");
  }
}

// The backup copy over a link: the link is replaced by the copy, and what it names (elsewhere,
// nothing, or the recording itself) stays as it was; nothing is created where it points.
TEST(FileSystem, CopyOverALinkReplacesTheLink) {
  const auto dir = MakeTestDir();
  std::filesystem::create_directories(dir / "store");
  WriteText(dir / "a.QRS", "source");
  WriteText(dir / "store" / "a.BAK", "old");
  struct Case {
    const char* name;
    const char* names;
  };
  const Case cases[] = {{"link to a file elsewhere", "store/a.BAK"},
                        {"link to a missing file", "store/missing.BAK"},
                        {"link to the source", "a.QRS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing works on the name itself and does not follow a link, so the files in the store are
    // not touched. On the first round there is nothing to remove, which is no error.
    std::filesystem::remove(dir / "a.BAK");
    std::filesystem::create_symlink(c.names, dir / "a.BAK");
    // With the link to the source, following it would turn this into a copy of a.QRS onto itself,
    // which CopyFile refuses. It succeeds because the link is the target, not the file behind it.
    const FileOpResult result = CopyFile(dir / "a.QRS", dir / "a.BAK", /*overwrite=*/true);
    ASSERT_TRUE(result) << result.error;
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "a.BAK"));
    EXPECT_EQ(ReadText(dir / "a.BAK"), "source");
    EXPECT_EQ(ReadText(dir / "a.QRS"), "source");
    EXPECT_EQ(ReadText(dir / "store" / "a.BAK"), "old");
    // Still one entry: writing through the link to "store/missing.BAK" would have created a
    // second.
    EXPECT_EQ(CountEntries(dir / "store"), 1u);
    EXPECT_EQ(CountEntries(dir), 3u);
  }
}

// A copy may be told to read only what the folder itself holds under the source's name, and to
// leave the copy writable to its owner: a source that is a link is then refused, whatever it
// names, and the target stays as it was; a read-only source gives a copy its owner may write.
TEST(FileSystem, CopyOptionsRefuseASourceLinkAndKeepTheCopyWritable) {
  const auto dir = MakeTestDir();
  std::filesystem::create_directories(dir / "store");
  WriteText(dir / "store" / "secret.txt", "elsewhere");
  WriteText(dir / "a.QRS", "source");
  WriteText(dir / "b.QRS", "target");
  struct Case {
    const char* name;
    const char* link_to;  // nullptr: no link
  };
  const Case cases[] = {{"link to a file elsewhere", "store/secret.txt"},
                        {"link to a file beside it", "a.QRS"},
                        {"link to a missing file", "store/missing.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "link.QRS");
    std::filesystem::create_symlink(c.link_to, dir / "link.QRS");
    // The link to a.QRS leads to a good file in the same folder and is refused all the same: being
    // a link is enough, wherever it points.
    const FileOpResult result = CopyFile(dir / "link.QRS", dir / "b.QRS", true, {.refuse_source_link = true});
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("link.QRS"), std::string::npos) << result.error;
    EXPECT_EQ(ReadText(dir / "b.QRS"), "target");
    EXPECT_EQ(CountEntries(dir), 4u);
  }
  // The same option lets an ordinary file through, so the refusals above come from the link alone.
  ASSERT_TRUE(CopyFile(dir / "a.QRS", dir / "b.QRS", true, {.refuse_source_link = true}));
  EXPECT_EQ(ReadText(dir / "b.QRS"), "source");

  const mode_t kModes[] = {0444, 0400, 0640};
  for (const mode_t mode : kModes) {
    // The trace shows the mode as a decimal number: 0444 appears as 292.
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod((dir / "a.QRS").c_str(), mode), 0);
    ASSERT_TRUE(CopyFile(dir / "a.QRS", dir / "b.QRS", true, {.owner_writable = true}));
    struct stat info {};
    ASSERT_EQ(::stat((dir / "b.QRS").c_str(), &info), 0);
    // The owner's write bit is added and the rest is kept: 0444 becomes 0644, 0400 becomes 0600,
    // and 0640 has the bit already and stays.
    EXPECT_EQ(info.st_mode & 07777, mode | S_IWUSR);
    // A copy that had kept the source's 0444 would be turned down here as read-only.
    EXPECT_TRUE(CheckReplaceable(dir / "b.QRS"));
  }
}

// Only the temp names of an interrupted save or copy of that very file go: nothing that merely
// looks alike, belongs to another file, or is no plain file.
TEST(FileSystem, StaleTempFilesOfOneFileAreRemoved) {
  const auto dir = MakeTestDir();
  struct Case {
    const char* name;
    bool removed;
  };
  // Two endings count as temp names: ".~" with exactly eight hex digits, and ".tmp" with a number,
  // an underscore and a number. The rows that stay each miss by a little: seven or nine digits,
  // letters beyond F, no first number, no underscore, or a letter after it.
  const Case cases[] = {
      {"00001.BAK.~0A1B2C3D", true},   {"00001.BAK.~FFFFFFFF", true},
      {"00001.BAK.tmp4711_0", true},   {"00001.BAK", false},
      {"00001.BAK.~0A1B2C3", false},   {"00001.BAK.~0A1B2C3DE", false},
      {"00001.BAK.~GHIJKLMN", false},  {"00001.BAK.tmp_0", false},
      {"00001.BAK.tmp12", false},      {"00001.BAK.tmp1_x", false},
      {"00002.BAK.~0A1B2C3D", false},  {"00001.QRS.~0A1B2C3D", false},
      {"x00001.BAK.~0A1B2C3D", false}, {"00001.BAK~0A1B2C3D", false},
  };
  for (const Case& c : cases) WriteText(dir / c.name, c.name);
  // This folder and the link below have names that fit the pattern exactly, so their kind is all
  // that keeps them from being removed.
  std::filesystem::create_directory(dir / "00001.BAK.~11111111");
  std::filesystem::create_symlink("00001.BAK", dir / "00001.BAK.~22222222");

  // Three is the number of rows marked as removed; the folder and the link are not counted.
  EXPECT_EQ(RemoveStaleTempFiles(dir / "00001.BAK"), 3);
  for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(dir / c.name), !c.removed) << c.name;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "00001.BAK.~11111111"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "00001.BAK.~22222222"));
  // A folder that does not exist holds nothing stale, so the count is zero and nothing is thrown.
  EXPECT_EQ(RemoveStaleTempFiles(dir / "missing" / "00001.BAK"), 0);
}

// The writers that fill a temp file themselves and then put it in place. A link at the name is
// replaced by a file of its own with the permission bits of the file it named, which stays; a
// caller that means the link's file passes SaveTarget, and the link stays.
TEST(FileSystem, ReplaceWithFileKeepsModeAndReplacesLinks) {
  const auto dir = MakeTestDir();
  std::filesystem::create_directories(dir / "store");
  WriteText(dir / "store" / "log.dat", "old");
  ASSERT_EQ(::chmod((dir / "store" / "log.dat").c_str(), 0600), 0);
  std::filesystem::create_symlink("store/log.dat", dir / "log.dat");
  // lstat does not follow links, so if a link were still at the name, its own mode would be
  // reported and not that of the file behind it.
  const auto mode_of = [](const std::filesystem::path& file) {
    struct stat info {};
    EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
  };

  // SaveTarget leads through the link to store/log.dat, and the temp file is put beside that file.
  // In one folder both are on the same file system, which a rename needs.
  auto temp = SaveTarget(dir / "log.dat").parent_path() / "log.dat.~00000000";
  WriteText(temp, "new");
  // The temp file gets a mode other than the target's 0600, so finding 0600 afterwards shows that
  // the old file's bits were carried over.
  ASSERT_EQ(::chmod(temp.c_str(), 0644), 0);
  FileOpResult result = ReplaceWithFile(temp, SaveTarget(dir / "log.dat"));
  ASSERT_TRUE(result) << result.error;
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "log.dat"));
  EXPECT_EQ(ReadText(dir / "store" / "log.dat"), "new");
  EXPECT_EQ(mode_of(dir / "store" / "log.dat"), 0600u);
  EXPECT_EQ(CountEntries(dir / "store"), 1u);

  temp = dir / "log.dat.~00000000";
  WriteText(temp, "newer");
  ASSERT_EQ(::chmod(temp.c_str(), 0644), 0);
  // Without SaveTarget the link itself is the target. The new file takes its place in the folder,
  // and the file in the store keeps the text of the first save.
  result = ReplaceWithFile(temp, dir / "log.dat");
  ASSERT_TRUE(result) << result.error;
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "log.dat"));
  EXPECT_EQ(ReadText(dir / "log.dat"), "newer");
  // The 0600 comes from store/log.dat, which the link named; the temp file had 0644.
  EXPECT_EQ(mode_of(dir / "log.dat"), 0600u);
  EXPECT_EQ(ReadText(dir / "store" / "log.dat"), "new");
  EXPECT_EQ(CountEntries(dir), 2u);

  // A failed replacement removes the temp file and leaves the target alone.
  WriteText(temp, "newest");
  // The temp file is used up whether or not the replacement works, so a caller cannot try again
  // with it and has to write a new one.
  EXPECT_FALSE(ReplaceWithFile(temp, dir / "missing" / "log.dat"));
  EXPECT_FALSE(std::filesystem::exists(temp));
  EXPECT_EQ(ReadText(dir / "log.dat"), "newer");
}

TEST(FileSystem, MoveRenamesAndRefusesToClobber) {
  const auto dir = MakeTestDir();
  WriteText(dir / "a.QRS", "a");
  WriteText(dir / "b.QRS", "b");
  // A refused move must leave both files whole: the source still under its name and the target
  // with its own text.
  EXPECT_FALSE(MoveFile(dir / "a.QRS", dir / "b.QRS", false));
  EXPECT_EQ(ReadText(dir / "a.QRS"), "a");
  EXPECT_EQ(ReadText(dir / "b.QRS"), "b");
  EXPECT_TRUE(MoveFile(dir / "a.QRS", dir / "b.QRS", true));
  EXPECT_EQ(ReadText(dir / "b.QRS"), "a");
  EXPECT_FALSE(std::filesystem::exists(dir / "a.QRS"));
  EXPECT_TRUE(MoveFile(dir / "b.QRS", dir / "c.QRS", false));
  EXPECT_EQ(ReadText(dir / "c.QRS"), "a");
  const FileOpResult missing = MoveFile(dir / "none", dir / "d", false);
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("none"), std::string::npos) << missing.error;
}

TEST(FileSystem, MoveAcrossFileSystemsCopiesAndRemoves) {
  const auto dir = MakeTestDir();
  const std::filesystem::path other_root = "/dev/shm";
  struct stat a {
  }, b{};
  // Different device numbers mean different file systems. If either path cannot be examined or
  // both share one, a plain rename would do and the case would prove nothing, so it is skipped.
  if (::stat(dir.c_str(), &a) != 0 || ::stat(other_root.c_str(), &b) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "needs /dev/shm on another file system than " << dir;
  // The process id keeps test programs running at the same time out of each other's folder. One
  // left by an earlier run with the same id is cleared first.
  const auto other = other_root / ("zk470_move_" + std::to_string(getpid()));
  std::filesystem::remove_all(other);
  ASSERT_TRUE(MakeDirectories(other));
  WriteText(other / "a.CMP", "samples");
  // A rename cannot cross file systems, so the content has to be copied and the source removed
  // afterwards.
  const FileOpResult result = MoveFile(other / "a.CMP", dir / "a.CMP", false);
  EXPECT_TRUE(result) << result.error;
  EXPECT_EQ(ReadText(dir / "a.CMP"), "samples");
  EXPECT_FALSE(std::filesystem::exists(other / "a.CMP"));
  EXPECT_EQ(CountEntries(dir), 1u);
  // This folder lies outside the test folder and has to be removed here.
  std::filesystem::remove_all(other);
}

TEST(FileSystem, MakeDirectoriesCreatesEveryMissingLevel) {
  const auto dir = MakeTestDir();
  WriteText(dir / "file", "x");
  struct Case {
    const char* name;
    std::filesystem::path path;
    bool ok;
  };
  // The order of the rows matters: the second finds the levels that the first has made.
  const Case cases[] = {
      {"three new levels", dir / "New" / "Sub" / "Deep", true},
      {"existing levels", dir / "New" / "Sub", true},
      {"trailing slash", dir / "Other" / "", true},
      {"a file in the way", dir / "file" / "Sub", false},
      {"empty path", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileOpResult result = MakeDirectories(c.path);
    EXPECT_EQ(result.ok, c.ok) << result.error;
    // An empty path succeeds without making anything, so there is no folder to look for.
    if (c.ok && !c.path.empty()) {
      EXPECT_TRUE(std::filesystem::is_directory(c.path));
    }
    if (!c.ok) {
      // The text names the level that stands in the way, "file", and not the longer path that was
      // asked for.
      EXPECT_NE(result.error.find("/file: "), std::string::npos) << result.error;
    }
  }
}

// The reason a helper gives reaches the user inside a message of the program: it is in the chosen
// language, after the path it names, with the system's own text last.
TEST(FileSystem, ReasonsSpeakTheChosenLanguage) {
  const auto dir = MakeTestDir();
  WriteText(dir / "a.QRS", "a");
  WriteText(dir / "b.QRS", "b");
  WriteText(dir / "locked.QRS", "c");
  ASSERT_EQ(::chmod((dir / "locked.QRS").c_str(), 0444), 0);
  const std::string missing_target = (dir / "missing" / "d.QRS").string();
  struct Case {
    const char* name;
    // The call is stored and run later because the helper words its reason while it runs, and by
    // then the language pack under test must be in place.
    std::function<FileOpResult()> run;
    std::string english;
    std::string german;
  };
  const Case cases[] = {
      {"read-only target", [&] { return CheckReplaceable(dir / "locked.QRS"); }, "locked.QRS: is read-only",
       "locked.QRS: ist schreibgeschützt"},
      {"copy onto an existing file", [&] { return CopyFile(dir / "a.QRS", dir / "b.QRS", false); },
       "b.QRS: already exists", "b.QRS: ist bereits vorhanden"},
      {"folder through a file", [&] { return MakeDirectories(dir / "a.QRS" / "Sub"); },
       "a.QRS: exists and is not a folder", "a.QRS: ist vorhanden, aber kein Ordner"},
      {"move into a missing folder", [&] { return MoveFile(dir / "a.QRS", missing_target, false); },
       "a.QRS: cannot move to " + missing_target + ": " + std::strerror(ENOENT),
       "a.QRS: kann nicht nach " + missing_target + " verschoben werden: " + std::strerror(ENOENT)},
  };
  // The packs below live for one round of the loop, so the earlier pointer has to be put back
  // before the shared resources are used again. The loop uses EXPECT and not ASSERT, because an
  // early return would skip that step.
  const ResourcePack* before = Resources().LanguagePack();
  // Each case runs once per language on the same files. That works because every call fails and
  // leaves them as they were.
  for (const bool german : {false, true}) {
    ResourcePack pack(german ? "ZK470Ger" : "ZK470Eng");
    AddPlatformTexts(pack);
    Resources().SetLanguagePack(&pack);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (german ? ", German" : ", English"));
      const FileOpResult result = c.run();
      EXPECT_FALSE(result);
      // Only the end is compared, since the text starts with the path of the test folder.
      EXPECT_TRUE(result.error.ends_with(german ? c.german : c.english)) << result.error;
    }
  }
  Resources().SetLanguagePack(before);
  EXPECT_EQ(ReadText(dir / "b.QRS"), "b");
}

TEST(FileLock, SecondHolderIsTurnedAwayUntilTheFirstLets) {
  const auto dir = MakeTestDir();
  const auto file = dir / "00012.QRS";
  WriteText(file, "doc");
  FileLock first;
  ASSERT_EQ(first.Lock(file), FileLock::Status::kLocked) << first.Error();
  EXPECT_EQ(first.Lock(file), FileLock::Status::kLocked) << "locking what we hold is no conflict";
  FileLock second;
  // Both locks belong to one process and still conflict. POSIX record locks, which are held per
  // process, would let the second one through.
  EXPECT_EQ(second.Lock(file), FileLock::Status::kInUse);
  EXPECT_NE(second.Error().find("00012.QRS"), std::string::npos);
  EXPECT_FALSE(second.Locked());

  // The lock goes over to the new object and the old one holds nothing, so the file is freed once,
  // by whoever has the lock at the end.
  FileLock moved = std::move(first);
  EXPECT_FALSE(first.Locked());
  EXPECT_EQ(second.Lock(file), FileLock::Status::kInUse) << "the moved lock is still held";
  moved.Unlock();
  EXPECT_EQ(second.Lock(file), FileLock::Status::kLocked);

  // Nothing to lock in a pipe, a folder or a device, and opening the pipe must not wait for a writer.
  ASSERT_EQ(::mkfifo((dir / "pipe.QRS").c_str(), 0644), 0);
  for (const std::filesystem::path& not_a_file :
       {dir / "pipe.QRS", dir, std::filesystem::path("/dev/null")}) {
    FileLock refused;
    EXPECT_EQ(refused.Lock(not_a_file), FileLock::Status::kFailed) << not_a_file;
    EXPECT_NE(refused.Error().find("not a regular file"), std::string::npos) << refused.Error();
  }

  FileLock third;
  EXPECT_EQ(third.Lock(dir / "missing.QRS"), FileLock::Status::kFailed);
  EXPECT_NE(third.Error().find("missing.QRS"), std::string::npos);
  {
    // Here a lock that failed goes out of scope, so its destructor runs with nothing held.
    FileLock scoped;
    EXPECT_EQ(scoped.Lock(dir / "missing.QRS"), FileLock::Status::kFailed);
  }
  // second has held the file since the moved lock let go. Assigning an empty lock must release it
  // first, or third would find the file in use.
  second = FileLock();
  EXPECT_EQ(third.Lock(file), FileLock::Status::kLocked) << "assigning over a lock releases it";
}

TEST(FileLock, LockingAgainAfterAnAtomicSaveCoversTheNewFile) {
  const auto dir = MakeTestDir();
  const auto file = dir / "00012.QRS";
  WriteText(file, "v1");
  FileLock holder;
  ASSERT_EQ(holder.Lock(file), FileLock::Status::kLocked);
  const std::string v2 = "v2";
  // An atomic save puts a new file under the old name. The holder's lock is still on the file that
  // was replaced and does not guard the new one.
  WriteFileAtomic(file, std::span(reinterpret_cast<const uint8_t*>(v2.data()), v2.size()));
  // Locking again must look at what the name leads to now. If it answered from the lock already
  // held, the new file would be free and the other lock below would get it.
  ASSERT_EQ(holder.Lock(file), FileLock::Status::kLocked) << holder.Error();
  FileLock other;
  EXPECT_EQ(other.Lock(file), FileLock::Status::kInUse);
}

}  // namespace
}  // namespace platform
