#include <cstddef>
#include <cstdint>
#include <span>

#include "document/event_list.h"
#include "document/qrs_list.h"
#include "platform/archive.h"
#include "platform/io_error.h"

namespace {

// Feeds the bytes to a list's raw reader, with and without counters first. Only FormatError is an
// expected outcome; a list that did read must write and read back to the same elements.
template <class List>
void ReadRaw(std::span<const uint8_t> bytes, bool with_counters) {
  List list;
  try {
    platform::ArchiveReader ar(bytes, "fuzz");
    if (with_counters)
      list.ReadRawFile(ar);
    else
      list.ReadRawRecords(ar);
  } catch (const platform::IoError&) {
    return;
  }
  platform::ArchiveWriter out;
  list.WriteRawFile(out);
  List again;
  platform::ArchiveReader back(out.Bytes(), "fuzz round trip");
  again.ReadRawFile(back);
  if (!(again == list)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  for (const bool with_counters : {false, true}) {
    ReadRaw<TQRSList>(bytes, with_counters);
    ReadRaw<TEventList>(bytes, with_counters);
  }
  return 0;
}
