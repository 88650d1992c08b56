/*
 * Checks that opening a shared library and looking up symbols report trouble through return values
 * and an error text. Bad names and files come first, then the system's maths library serves as a
 * working one to show lookup, move and reopening.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "support/child_run.h"
#include "test_dir.h"

namespace platform {
namespace {

TEST(DynamicLibrary, FailuresAreReportedNotFatal) {
  const auto dir = testing_support::MakeTestDir();
  testing_support::WriteText(dir / "libNotElf.so", "this is text, not a library");
  struct Case {
    const char* name;
    std::filesystem::path file;
    const char* named;
  };
  const Case cases[] = {
      {"missing by name", "libZK470NoSuchLibrary.so", "libZK470NoSuchLibrary.so"},
      {"missing by path", dir / "libVRA.so", "libVRA.so"},
      {"not a library", dir / "libNotElf.so", "libNotElf.so"},
      {"no name", "", "no library name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DynamicLibrary library;
    EXPECT_FALSE(library.Open(c.file));
    EXPECT_FALSE(library.IsOpen());
    EXPECT_NE(library.Error().find(c.named), std::string::npos) << library.Error();
    // Asking a closed library for a symbol replaces the error text with one that names the symbol,
    // so the reason for the failed open has to be read before this call.
    EXPECT_EQ(library.Symbol("VRAVersion"), nullptr);
    EXPECT_NE(library.Error().find("VRAVersion"), std::string::npos) << library.Error();
  }
  // A pipe or a folder named in the settings is no library; the loader never waits on the pipe.
  ASSERT_EQ(::mkfifo((dir / "libPipe.so").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "libFolder.so");
  for (const char* name : {"libPipe.so", "libFolder.so"}) {
    // The open runs in a child so that a wait on the pipe ends in an empty result instead of
    // hanging the test program.
    const std::optional<std::string> error = testsupport::RunInChild([&] {
      DynamicLibrary library;
      return std::string(library.Open(dir / name) ? "opened" : library.Error());
    });
    ASSERT_TRUE(error.has_value()) << name << ": the loader waited";
    EXPECT_EQ(*error, (dir / name).string() + ": not a regular file");
  }
}

TEST(DynamicLibrary, FindsSymbolsAndReportsMissingOnes) {
  DynamicLibrary library;
  ASSERT_TRUE(library.Open("libm.so.6")) << library.Error();
  auto* cosine = library.Function<double(double)>("cos");
  ASSERT_NE(cosine, nullptr) << library.Error();
  // The cosine of zero is exactly 1, so a plain comparison is enough.
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(library.Symbol("ZK470NoSuchSymbol"), nullptr);
  EXPECT_NE(library.Error().find("ZK470NoSuchSymbol"), std::string::npos) << library.Error();

  DynamicLibrary moved = std::move(library);
  EXPECT_FALSE(library.IsOpen());
  EXPECT_TRUE(moved.IsOpen());
  EXPECT_NE(moved.Symbol("sin"), nullptr);
  // This object holds an open library when the new open fails; the old one is given up as well.
  EXPECT_FALSE(moved.Open("libZK470NoSuchLibrary.so"));
  EXPECT_FALSE(moved.IsOpen()) << "a failed open leaves nothing open";
}

}  // namespace
}  // namespace platform
