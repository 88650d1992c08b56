// The main of every test program: a modal loop that gives up fails the running test, so that a
// test that left a dialog undriven cannot pass on the loop's time-out.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "support/test_files.h"
#include "win/window.h"

namespace {

// A passing run leaves no folders behind: ctest runs a process per test, and thousands of runs
// would otherwise fill the temp folder.
class RemoveTestDirsOnSuccess : public testing::EmptyTestEventListener {
  void OnTestProgramEnd(const testing::UnitTest& unit_test) override {
    if (!unit_test.Passed()) return;
    std::error_code ec;
    for (const std::filesystem::path& dir : testsupport::MadeTestDirs()) std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  win::Windows().SetStallHandler([](int stall_ms) {
    ADD_FAILURE() << "modal loop: nothing happened for " << stall_ms << " ms; giving up";
  });
  testing::UnitTest::GetInstance()->listeners().Append(new RemoveTestDirsOnSuccess);
  return RUN_ALL_TESTS();
}
