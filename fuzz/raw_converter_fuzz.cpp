#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "document/document_context.h"
#include "document/zk470_doc.h"
#include "fuzz_file.h"
#include "platform/archive.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/profile_store.h"
#include "recorder/raw/raw_converter.h"

// Feeds the bytes as an SD-card "RAW" image to the converter the SD-card import uses, with the
// data directory in the fuzz folder. A refusal must come with one of the converter's exit codes
// and its message; a success must give a ".QRS" that the document reads back. The new recording
// and the work files are removed before the next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const platform::ManualClock clock({2026, 12, 10, 12, 0, 0, 0});
  static platform::MemoryProfileStore profile;
  static CZK470Doc doc(CZK470Doc::NoUserInterface{}, profile, clock);
  static const std::string folder = [] {
    const std::string path = FuzzFolder::Get().Path("data");
    std::filesystem::create_directories(path);
    doc.SetDataDirectory(path);
    doc.SetWorkDirectory(path);
    return path;
  }();
  static const document::DocumentContext fresh = document::Context();
  document::Context() = fresh;

  const std::string raw = FuzzFolder::Get().Write("f.RAW", {data, size});
  recorder::RawConvertOptions options;
  const recorder::RawConvertResult result = recorder::ConvertRawFile(doc, raw, options);
  if (result.ok()) {
    if (result.recording_path.empty()) __builtin_trap();
    try {
      const std::vector<uint8_t> bytes = platform::ReadFileBytes(result.recording_path, size_t{64} << 20);
      platform::ArchiveReader ar(bytes, "fuzz.QRS");
      doc.Serialize(ar);
    } catch (const platform::IoError&) {
      __builtin_trap();
    }
  } else if (result.exit_code < recorder::kRawExitCancelled ||
             result.exit_code > recorder::kRawExitWriteFailed || result.message.empty()) {
    __builtin_trap();
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    std::filesystem::remove(entry.path(), ec);
  doc.DeleteWorkFiles();
  return 0;
}
