// Dates and times a user reads follow the program's language (platform::LanguageLocale), not the
// process's locale: the statistics, the strip header, the ECG page and every list must agree on
// one sheet. The process's locale may serve only the files listed here, whose readers expect it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Where the process's locale stays: files and screens outside the program's language.
const std::set<std::string>& ProcessLocaleUsers() {
  static const std::set<std::string> users = {
      // The locale itself.
      "platform/locale.cpp",
      "platform/locale.h",
      // The RR export's first line, which other programs read as they always did.
      "tools/rr_multi_export.cpp",
      // The service screens run on the program's own one-language resources.
      "core/recorder_service_commands.cpp",
      // The recorder card's file times, pinned in the C library's own "%c" form.
      "core/read_recorder_command.cpp",
  };
  return users;
}

// A use of the process's locale for a date or time: the system locale or a conversion of
// strftime that the locale spells.
std::vector<std::string> ProcessLocaleUses(const std::string& code) {
  std::vector<std::string> uses;
  if (code.find("SystemLocale") != std::string::npos) uses.push_back("SystemLocale");
  for (size_t at = code.find("strftime("); at != std::string::npos; at = code.find("strftime(", at + 1)) {
    const std::string call = code.substr(at, code.find(';', at) - at);
    for (const char* conversion : {"%c", "%x", "%X", "%r", "%p", "%a", "%A", "%b", "%B", "%h"})
      if (call.find(conversion) != std::string::npos) {
        uses.push_back(call);
        break;
      }
  }
  return uses;
}

TEST(LanguageDates, OnlyListedFilesUseTheProcessLocale) {
  const fs::path root = fs::path(ZK_SOURCE_DIR) / "src";
  std::string faults;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    ++files;
    const std::string name = fs::relative(entry.path(), root).generic_string();
    if (ProcessLocaleUsers().contains(name)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    for (const std::string& use : ProcessLocaleUses(text.str())) faults += name + ": " + use + "\n";
  }
  ASSERT_GT(files, 500);
  EXPECT_EQ(faults, "");
}

}  // namespace
