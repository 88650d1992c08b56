/*
 * Pins down the byte format of the archive writer and reader, and the rules for reading and
 * replacing whole files. The format tests compare the written bytes with literal ones and then
 * read them back, so that a mistake made alike on both sides still shows. The file tests act on
 * real files in a test folder, check error texts and permission bits, and count folder entries to
 * show that no temporary file is left. They rely on POSIX pipes, links and modes.
 */
#include "platform/archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/io_error.h"
#include "test_dir.h"

namespace platform {
namespace {

// n must not exceed the size of bytes, as the iterator would run past the end.
std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t n) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)};
}

TEST(Archive, StringPrefixesAtEveryLengthBoundary) {
  struct Case {
    size_t length;
    std::vector<uint8_t> prefix;
  };
  // Up to 254 the length is one byte. From 255 on, 0xFF comes first and 16 bits follow, low byte
  // first. From 65534 on, those 16 bits are 0xFFFF and a 32-bit length follows: 70000 is
  // 0x00011170, hence 70 11 01 00.
  const Case cases[] = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {65533, {0xFF, 0xFD, 0xFF}},
      {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text(c.length, 'x');
    ArchiveWriter w;
    w.WriteString(text);
    // Fatal, because Prefix below needs at least that many bytes.
    ASSERT_EQ(w.Size(), c.prefix.size() + c.length);
    EXPECT_EQ(Prefix(w.Bytes(), c.prefix.size()), c.prefix);
    ArchiveReader r(w.Bytes(), "test");
    EXPECT_EQ(r.ReadString(), text);
    EXPECT_TRUE(r.AtEnd());
  }
}

TEST(Archive, CountsUseTheEscapeFrom65535On) {
  struct Case {
    uint32_t count;
    std::vector<uint8_t> bytes;
  };
  // A count has no one-byte form. 0xFFFF is the escape itself, so 65535 is the first value that
  // needs the 32 bits after it; a string length already switches at 65534.
  const Case cases[] = {
      {0, {0x00, 0x00}},
      {65534, {0xFE, 0xFF}},
      {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ArchiveWriter w;
    w.WriteCount(c.count);
    EXPECT_EQ(w.Bytes(), c.bytes);
    ArchiveReader r(w.Bytes(), "test");
    EXPECT_EQ(r.ReadCount(), c.count);
  }
}

TEST(Archive, ScalarsAreLittleEndian) {
  ArchiveWriter w;
  w.WriteInt32(-2);
  w.WriteUInt16(0x1234);
  w.WriteDouble(1.5);
  w.WriteDateTime({1, 36525.25});
  // Fourteen bytes without padding: four for -2, two for 0x1234, eight for 1.5, which is
  // 0x3FF8000000000000. The date is not compared here, only read back below.
  const std::vector<uint8_t> head = {0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  EXPECT_EQ(Prefix(w.Bytes(), head.size()), head);
  ArchiveReader r(w.Bytes(), "test");
  EXPECT_EQ(r.ReadInt32(), -2);
  EXPECT_EQ(r.ReadUInt16(), 0x1234);
  EXPECT_EQ(r.ReadDouble(), 1.5);
  EXPECT_EQ(r.ReadDateTime(), (OleDateTime{1, 36525.25}));
  EXPECT_TRUE(r.AtEnd());
}

TEST(Archive, TextIsCp1252OnDisk) {
  ArchiveWriter w;
  w.WriteString("Müller €");
  // The length counts bytes on disk, not those in memory: eight characters give 8, although ü and
  // € take more than one byte each in UTF-8.
  EXPECT_EQ(w.Bytes(), (std::vector<uint8_t>{8, 'M', 0xFC, 'l', 'l', 'e', 'r', ' ', 0x80}));
  ArchiveReader r(w.Bytes(), "test");
  EXPECT_EQ(r.ReadString(), "Müller €");
}

TEST(Archive, BadStreamsFailCleanly) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    void (*read)(ArchiveReader&);
  };
  // Each stream ends before the value it announces. The huge length uses the 32-bit form and
  // claims 0x7FFFFFFF bytes with a single one following.
  const Case cases[] = {
      {"truncated int", {1, 2, 3}, [](ArchiveReader& r) { r.ReadInt32(); }},
      {"truncated double", {1, 2, 3, 4, 5, 6, 7}, [](ArchiveReader& r) { r.ReadDouble(); }},
      {"text longer than stream", {5, 'a', 'b'}, [](ArchiveReader& r) { r.ReadString(); }},
      {"huge text length",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'},
       [](ArchiveReader& r) { r.ReadString(); }},
      {"cut count escape", {0xFF, 0xFF, 0x01}, [](ArchiveReader& r) { r.ReadCount(); }},
      {"raw bytes beyond end", {1, 2}, [](ArchiveReader& r) { r.ReadBytes(3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveReader r(c.bytes, "00012.QRS");
    try {
      c.read(r);
      // Reached only if the read did not throw. An exception of another type is not caught below
      // and fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const FormatError& e) {
      // The name given to the reader must appear in the message, so that an error can be traced to
      // its file.
      EXPECT_NE(std::string(e.what()).find("00012.QRS"), std::string::npos) << e.what();
    }
  }
}

TEST(Archive, AtomicWriteReplacesWholeFileAndKeepsOldOnFailure) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "archive_atomic";
  // A folder left by an earlier run would spoil the entry count below.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / "a.QRS";
  const std::vector<uint8_t> first = {1, 2, 3, 4};
  // Shorter than the first content, so that a tail left over from the old file would show.
  const std::vector<uint8_t> second = {9};
  WriteFileAtomic(file, first);
  WriteFileAtomic(file, second);
  EXPECT_EQ(ReadFileBytes(file), second);
  EXPECT_THROW(WriteFileAtomic(dir / "missing" / "b.QRS", first), IoError);
  // Only a.QRS is there: neither the replacement nor the failed write left a temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  EXPECT_THROW(ReadFileBytes(dir / "none"), IoError);
  EXPECT_THROW(ReadFileBytes(dir), IoError);
}

// Describes a link itself, not what it names. The result holds the file type too, so callers mask
// with 07777 for the permission bits; after a failed call it is 0.
mode_t ModeOf(const std::filesystem::path& file) {
  struct stat info {};
  EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
  return info.st_mode;
}

// Turns an IoError into its text. Other exceptions pass through and fail the test; the text for no
// error contains none of the faults looked for, so a missing refusal fails too.
std::string WhatOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const IoError& e) {
    return e.what();
  }
  return "no error";
}

// Pipes and devices would block the read or never end; a sparse file of 64 GB would be allocated
// whole. Each is refused before anything is read, with a message naming the fault.
TEST(ReadFileBytes, RefusesWhatIsNoRegularFileOrLongerThanTheBound) {
  const auto dir = testing_support::MakeTestDir();
  ASSERT_EQ(::mkfifo((dir / "pipe.QRS").c_str(), 0644), 0);
  {
    std::filesystem::path big = dir / "sparse.QRS";
    testing_support::WriteText(big, "");
    // Lengthening by truncate writes no data, so the file takes hardly any disk space. The size is
    // 64 times 2^30, the 68719476736 expected in the message. A file system that cannot do this
    // skips the whole test.
    if (::truncate(big.c_str(), int64_t{64} << 30) != 0)
      GTEST_SKIP() << "no sparse files of 64 GB in " << dir;
  }
  testing_support::WriteText(dir / "exact.QRS", "1234");
  struct Case {
    const char* name;
    std::filesystem::path file;
    uint64_t max_bytes;
    const char* fault;
  };
  const Case cases[] = {
      {"named pipe", dir / "pipe.QRS", 1000, "not a regular file"},
      {"folder", dir, 1000, "not a regular file"},
      {"character device", "/dev/zero", 1000, "not a regular file"},
      {"sparse 64 GB", dir / "sparse.QRS", uint64_t{1} << 30, "68719476736 bytes long"},
      {"one byte over", dir / "exact.QRS", 3, "4 bytes long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string what = WhatOf([&] { (void)ReadFileBytes(c.file, c.max_bytes); });
    EXPECT_NE(what.find(c.file.string()), std::string::npos) << what;
    EXPECT_NE(what.find(c.fault), std::string::npos) << what;
  }
  // The bound is inclusive: four bytes pass with a bound of 4 and were refused above with 3.
  EXPECT_EQ(ReadFileBytes(dir / "exact.QRS", 4), (std::vector<uint8_t>{'1', '2', '3', '4'}));
}

TEST(WriteFileAtomic, ReplacedFileKeepsItsPermissions) {
  const auto dir = testing_support::MakeTestDir();
  // Each mode leaves the owner the right to write, since a read-only file would be refused.
  for (const mode_t mode : {0600, 0640, 0604, 0660}) {
    SCOPED_TRACE(mode);
    const auto file = dir / "00001.QRS";
    testing_support::WriteText(file, "old");
    // Set by chmod rather than at creation, so that the umask has no part in the mode expected
    // below.
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    WriteFileAtomic(file, std::vector<uint8_t>{'n', 'e', 'w'});
    EXPECT_EQ(testing_support::ReadText(file), "new");
    EXPECT_EQ(ModeOf(file) & 07777, mode);
    EXPECT_EQ(testing_support::CountEntries(dir), 1u);
  }
}

TEST(WriteFileAtomic, SuperuserSaveKeepsTheOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another owner";
  const auto dir = testing_support::MakeTestDir();
  const auto file = dir / "00001.QRS";
  testing_support::WriteText(file, "old");
  // Numeric ids need no account on the system, and two different ones show up a mix-up of user and
  // group.
  ASSERT_EQ(::chown(file.c_str(), 4321, 4322), 0);
  WriteFileAtomic(file, std::vector<uint8_t>{'n'});
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 4322u);
}

// A link is replaced, never written through: what it names keeps its bytes, and a link to a
// missing file creates nothing there; the new file takes the permission bits of the file it named.
// A caller that means the link's file (the user's profile, a result file of the caller's choosing)
// passes SaveTarget: that file gets the new bytes, written beside it so that the rename stays on
// its file system, and the link stays.
TEST(WriteFileAtomic, ReplacesSymbolicLinksUnlessTheirFileIsAskedFor) {
  const auto dir = testing_support::MakeTestDir();
  std::filesystem::create_directories(dir / "store");
  const auto target = dir / "store" / "real.QRS";
  const auto missing = dir / "store" / "missing.QRS";
  struct Case {
    const char* name;
    // Relative names are resolved from the folder of the link, so "store/real.QRS" leads to the
    // target.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> links;  // link, what it names
    std::filesystem::path written;
    std::filesystem::path named;  // the file at the end of the links
    // Whether the path goes through SaveTarget before the write.
    bool through;
  };
  const Case cases[] = {
      {"absolute link", {{dir / "a.QRS", target}}, dir / "a.QRS", target, false},
      {"relative link", {{dir / "b.QRS", "store/real.QRS"}}, dir / "b.QRS", target, false},
      {"chain of two",
       {{dir / "c.QRS", "d.QRS"}, {dir / "d.QRS", "store/real.QRS"}},
       dir / "c.QRS",
       target,
       false},
      {"link to a missing file", {{dir / "e.QRS", "store/missing.QRS"}}, dir / "e.QRS", missing, false},
      {"absolute link, its file asked for", {{dir / "a.QRS", target}}, dir / "a.QRS", target, true},
      {"relative link, its file asked for", {{dir / "b.QRS", "store/real.QRS"}}, dir / "b.QRS", target, true},
      {"chain of two, its file asked for",
       {{dir / "c.QRS", "d.QRS"}, {dir / "d.QRS", "store/real.QRS"}},
       dir / "c.QRS",
       target,
       true},
      {"link to a missing file, its file asked for",
       {{dir / "e.QRS", "store/missing.QRS"}},
       dir / "e.QRS",
       missing,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same target, as a case that writes through the links leaves new
    // bytes in it.
    testing_support::WriteText(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // create_symlink takes the named path first and the link second, the reverse of the pair.
    for (const auto& [link, names] : c.links) std::filesystem::create_symlink(names, link);
    WriteFileAtomic(c.through ? SaveTarget(c.written) : c.written, std::vector<uint8_t>{'n', 'e', 'w'});
    if (c.through) {
      EXPECT_EQ(testing_support::ReadText(c.named), "new");
    } else {
      EXPECT_FALSE(std::filesystem::is_symlink(c.written));
      EXPECT_EQ(testing_support::ReadText(c.written), "new");
      // Holds in every case that replaces the link, as the missing file must not come into being
      // through it.
      EXPECT_FALSE(std::filesystem::exists(missing));
    }
    // The target changes only when its own link was followed; in the cases with the missing file
    // it keeps the old bytes.
    EXPECT_EQ(testing_support::ReadText(target), c.through && c.named == target ? "new" : "old");
    EXPECT_EQ(ModeOf(target) & 07777, 0640u);
    if (!c.through && c.named == target) {
      EXPECT_EQ(ModeOf(c.written) & 07777, 0640u);
    }
    for (const auto& [link, names] : c.links) {
      // The replaced link is now a regular file. The others must be untouched: in the chain of
      // two, d.QRS still names the target after c.QRS was replaced.
      if (!c.through && link == c.written) continue;
      ASSERT_TRUE(std::filesystem::is_symlink(link)) << link;
      EXPECT_EQ(std::filesystem::read_symlink(link), names);
    }
    // Removes the link, or the regular file that took its place, and never what a link names. This
    // clears the names for the next case.
    for (const auto& [link, names] : c.links) std::filesystem::remove(link);
    std::filesystem::remove(missing);
    // Only real.QRS may be left in the store, and only the store in the folder itself.
    EXPECT_EQ(testing_support::CountEntries(dir / "store"), 1u) << "no temp file beside the target";
    EXPECT_EQ(testing_support::CountEntries(dir), 1u);
  }
}

// A file the user may not write is refused, even for the superuser whom the system would let
// write it; so is what a save must never replace. Nothing on disk changes. A link is no such
// file: it is replaced, whatever it names.
TEST(WriteFileAtomic, RefusesFilesThatMayNotBeReplaced) {
  const auto dir = testing_support::MakeTestDir();
  testing_support::WriteText(dir / "readonly.QRS", "old");
  ASSERT_EQ(::chmod((dir / "readonly.QRS").c_str(), 0444), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe.QRS").c_str(), 0644), 0);
  std::filesystem::create_directory(dir / "folder.QRS");
  // Two links naming each other lead to no file at all, so a write that tried to resolve them
  // would fail.
  std::filesystem::create_symlink("loop2.QRS", dir / "loop1.QRS");
  std::filesystem::create_symlink("loop1.QRS", dir / "loop2.QRS");
  std::filesystem::create_symlink("readonly.QRS", dir / "link.QRS");
  struct Case {
    const char* name;
    const char* file;
    const char* fault;
  };
  const Case cases[] = {
      {"read-only", "readonly.QRS", "read-only"},
      {"named pipe", "pipe.QRS", "not a regular file"},
      {"folder", "folder.QRS", "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string what = WhatOf([&] { WriteFileAtomic(dir / c.file, std::vector<uint8_t>{'n'}); });
    EXPECT_NE(what.find(c.file), std::string::npos) << what;
    EXPECT_NE(what.find(c.fault), std::string::npos) << what;
  }
  // link.QRS names the read-only file, whose mode does not stop the link from being replaced.
  for (const char* link : {"link.QRS", "loop1.QRS"}) {
    SCOPED_TRACE(link);
    WriteFileAtomic(dir / link, std::vector<uint8_t>{'n'});
    EXPECT_FALSE(std::filesystem::is_symlink(dir / link));
    EXPECT_EQ(testing_support::ReadText(dir / link), "n");
  }
  EXPECT_EQ(testing_support::ReadText(dir / "readonly.QRS"), "old");
  EXPECT_EQ(ModeOf(dir / "readonly.QRS") & 07777, 0444u);
  EXPECT_TRUE(S_ISFIFO(ModeOf(dir / "pipe.QRS")));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.QRS"));
  // The six are readonly.QRS, pipe.QRS, folder.QRS, link.QRS, loop1.QRS and loop2.QRS; replacing a
  // link keeps the count.
  EXPECT_EQ(testing_support::CountEntries(dir), 6u) << "no temp file stays";
}

}  // namespace
}  // namespace platform
