/*
 * Checks that signal data of 4-byte frames grows to 6-byte frames, first on byte vectors in memory
 * and then through the conversion that reads Aha1201.552 and writes Aha1201x.553 in the data
 * directory. The file tests judge a run by the messages it asked and by what is left on disk.
 */
#include "tools/reference_signal_widen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_run.h"
#include "tools/bin_export_fixture.h"

namespace toolstest {
namespace {

namespace fs = std::filesystem;

TEST(WidenFrames, ChannelOneRepeatsAsTheThirdAndAPartialFrameIsDropped) {
  struct Case {
    const char* name;
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
  };
  // Each frame gains a copy of its first two bytes: F1 F2 F3 F4 becomes F1 F2 F3 F4 F1 F2. Ten
  // bytes hold two whole frames, so twelve come out and AA BB is lost.
  const Case kCases[] = {
      {"empty", {}, {}},
      {"partial frame only", {1, 2, 3}, {}},
      {"two frames and two bytes",
       {0x01, 0x02, 0x03, 0x04, 0xF1, 0xF2, 0xF3, 0xF4, 0xAA, 0xBB},
       {0x01, 0x02, 0x03, 0x04, 0x01, 0x02, 0xF1, 0xF2, 0xF3, 0xF4, 0xF1, 0xF2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tools::WidenFrames(c.in), c.out);
  }
}

class ReferenceSignalWiden : public ToolDocTest {};

TEST_F(ReferenceSignalWiden, WritesTheWideFileInTheDataDirectory) {
  // More than one read's worth, with a partial frame at the end.
  std::vector<uint8_t> in(4 * 40000 + 3);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 7);
  testsupport::WriteBytes(data_ / "Aha1201.552", in);
  tools::ConvertAhaSignalFile(*doc_);
  EXPECT_EQ(MessagesAsked(), std::vector<std::string>{"Done"});
  const std::vector<uint8_t> out = ReadBytes(data_ / "Aha1201x.553");
  ASSERT_EQ(out.size(), 6u * 40000u);
  // The in-memory result without the three odd bytes is the reference, so a frame split or lost
  // between two reads shows up here.
  EXPECT_EQ(out, tools::WidenFrames(std::vector<uint8_t>(in.begin(), in.end() - 3)));
}

TEST_F(ReferenceSignalWiden, TenBytesGiveTwelve) {
  testsupport::WriteBytes(data_ / "Aha1201.552", std::vector<uint8_t>(10, 5));
  tools::ConvertAhaSignalFile(*doc_);
  EXPECT_EQ(fs::file_size(data_ / "Aha1201x.553"), 12u);
}

TEST_F(ReferenceSignalWiden, WithoutItsInputItSaysSoAndWritesNothing) {
  struct Case {
    const char* name;
    bool earlier_output;
  };
  for (const Case& c : {Case{"no output yet", false}, Case{"an earlier output", true}}) {
    SCOPED_TRACE(c.name);
    // Both cases share one directory, so the output and the message log of the case before must go
    // first.
    fs::remove(data_ / "Aha1201x.553");
    if (c.earlier_output) testsupport::WriteText(data_ / "Aha1201x.553", "earlier");
    prompt_.ClearLog();
    tools::ConvertAhaSignalFile(*doc_);
    const std::vector<std::string> asked = MessagesAsked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find((data_ / "Aha1201.552").string()), std::string::npos) << asked[0];
    if (c.earlier_output) {
      EXPECT_EQ(ReadText(data_ / "Aha1201x.553"), "earlier");
    } else {
      EXPECT_FALSE(fs::exists(data_ / "Aha1201x.553"));
    }
    // Counting the directory's entries also catches a stray temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(data_), fs::directory_iterator()),
              c.earlier_output ? 1 : 0);
  }
}

// A pipe or a folder under the input's name is refused as an input that cannot be opened; the pipe
// is never waited on.
TEST_F(ReferenceSignalWiden, APipeOrFolderInPlaceOfItsInputIsNotOpened) {
  const fs::path input = data_ / "Aha1201.552";
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "a pipe" : "a folder");
    fs::remove_all(input);
    if (pipe) {
      ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
    } else {
      fs::create_directory(input);
    }
    // Messages recorded in the child stay in its memory, so they come back joined as text, each
    // closed by "|"; an empty optional means the child gave no answer.
    const std::optional<std::string> said = testsupport::RunInChild([this] {
      tools::ConvertAhaSignalFile(*doc_);
      std::string text;
      for (const std::string& message : MessagesAsked()) text += message + "|";
      return text;
    });
    ASSERT_TRUE(said.has_value()) << "the conversion waited";
    EXPECT_EQ(*said, "Error opening file - " + input.string() + "|");
    EXPECT_FALSE(fs::exists(data_ / "Aha1201x.553"));
  }
}

}  // namespace
}  // namespace toolstest
