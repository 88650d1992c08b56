// A ".QRS" whose beat or event list was damaged after a save (a flipped bit, a number written over
// an entry) opens from its sound backup or is refused; the damaged file never becomes the backup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/doc_test_support.h"
#include "document/list_plausibility.h"
#include "platform/archive.h"

// A namespace of its own: the test program compiles its files as one unit.
namespace damaged_lists_test {

using namespace doctest::names;

constexpr int kBeats = 40;

RecordingContent GoodContent() {
  RecordingContent content;
  content.beats = RegularBeats(kBeats, 50, 100);  // samples 50 .. 3950 of a 2-minute sample file
  content.events = {TEvent(300, 900, kClassTachycardia), TEvent(2000, 2000, kClassUser)};
  content.pause_threshold = 1;
  return content;
}

// Where the fields of a list entry lie in the bytes of GoodContent's ".QRS": each list is its
// version, a 16-bit count, the entries (tag, int32 position, class, prior class, for events the
// int32 end), then 40 counters.
constexpr size_t kListHead = 4 + 2;
constexpr size_t kCounters = 40 * 4;
size_t EventListStart(size_t file_size) { return file_size - (kListHead + 14 * 2 + kCounters); }
size_t BeatListStart(size_t file_size) {
  return EventListStart(file_size) - (kListHead + 10 * kBeats + kCounters);
}
enum class Field { kBeatPosition, kBeatClass, kEventStart, kEventClass, kEventEnd };
size_t FieldAt(size_t file_size, Field field, size_t index) {
  switch (field) {
    case Field::kBeatPosition:
      return BeatListStart(file_size) + kListHead + 10 * index + 4;
    case Field::kBeatClass:
      return BeatListStart(file_size) + kListHead + 10 * index + 8;
    case Field::kEventStart:
      return EventListStart(file_size) + kListHead + 14 * index + 4;
    case Field::kEventClass:
      return EventListStart(file_size) + kListHead + 14 * index + 8;
    case Field::kEventEnd:
      return EventListStart(file_size) + kListHead + 14 * index + 10;
  }
  return 0;
}

struct Mutation {
  const char* name;
  Field field;
  size_t index;
  // The value written (a class byte takes its low byte), or the bit flipped when flip is set.
  uint32_t value;
  bool flip;
  // What the user is told is wrong.
  const char* why;
  // Codes outside 0..39 may be a newer writer's: the file is read on, and the backup kept.
  bool read_on = false;
};

const Mutation kMutations[] = {
    {"beat 11 flipped past beat 12", Field::kBeatPosition, 10, 1u << 8, true,
     "beat 12 (at sample 1150) lies before the beat ahead of it (at sample 1306)"},
    {"beat 11 flipped far ahead", Field::kBeatPosition, 10, 1u << 15, true,
     "beat 12 (at sample 1150) lies before"},
    {"beat 11 flipped negative", Field::kBeatPosition, 10, 1u << 31, true,
     "beat 11 lies at sample -2147482598, before the start"},
    {"0x7FFFFFFF in beat 6", Field::kBeatPosition, 5, 0x7FFFFFFF, false, "beat 7 (at sample 650)"},
    {"0x80000000 in beat 1", Field::kBeatPosition, 0, 0x80000000, false,
     "beat 1 lies at sample -2147483648, before the start"},
    {"0x7FFFFFFF in the last beat", Field::kBeatPosition, kBeats - 1, 0x7FFFFFFF, false,
     "its beats reach minute 286332"},
    {"first interval just inside the int range", Field::kBeatPosition, 0, 150u - 0x7FFFFFFFu, false,
     "before the start of the recording"},
    {"event 1 start flipped past event 2", Field::kEventStart, 0, 1u << 12, true,
     "event 2 (at sample 2000) starts before the event ahead of it (at sample 4396)"},
    {"0x7FFFFFFF in the start of event 2", Field::kEventStart, 1, 0x7FFFFFFF, false,
     "event 2 ends (at sample 2000) before it starts"},
    {"0x80000000 in the end of event 1", Field::kEventEnd, 0, 0x80000000, false,
     "event 1 ends (at sample -2147483648)"},
    {"0x80000000 in the start of event 2", Field::kEventStart, 1, 0x80000000, false,
     "event 2 starts at sample -2147483648"},
    {"beat 6 class flipped to 129", Field::kBeatClass, 5, 1u << 7, true, "holds 1 beat of an unknown class",
     true},
    {"event 2 class 0xFF", Field::kEventClass, 1, 0xFF, false, "holds 1 event of an unknown class", true},
};

std::vector<uint8_t> Mutated(std::vector<uint8_t> bytes, const Mutation& m) {
  const size_t at = FieldAt(bytes.size(), m.field, m.index);
  const bool byte_field = m.field == Field::kBeatClass || m.field == Field::kEventClass;
  if (byte_field) {
    bytes[at] = static_cast<uint8_t>(m.flip ? bytes[at] ^ m.value : m.value);
  } else {
    const uint32_t stored = platform::LoadLE32(&bytes[at]);
    platform::StoreLE32(&bytes[at], m.flip ? stored ^ m.value : m.value);
  }
  return bytes;
}

class DamagedLists : public DocFixture {
 protected:
  // Writes the recording 00005 and returns its good bytes; the ".QRS" then holds `qrs`.
  std::vector<uint8_t> Write(const std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)>& qrs) {
    const std::vector<uint8_t> good = ReadBytes(WriteRecording(clock_, Base("00005"), GoodContent()));
    WriteBytes(Base("00005.QRS"), qrs(good));
    return good;
  }
  std::string Qrs() const { return Base("00005.QRS"); }
  std::string Bak() const { return Base("00005.BAK"); }
};

// The mutations of a good file: each is found, the good backup replaces the file (or, for unknown
// codes, is kept until a save), and the backup stays the good file's bytes.
TEST_F(DamagedLists, GoodBackupReplacesTheDamagedFileAndStays) {
  for (const Mutation& m : kMutations) {
    SCOPED_TRACE(m.name);
    const std::vector<uint8_t> good = Write([&](const std::vector<uint8_t>& g) { return Mutated(g, m); });
    ASSERT_NE(ReadBytes(Qrs()), good) << "the mutation changed the file";
    WriteBytes(Bak(), good);
    prompt_.ClearLog();

    const std::vector<uint8_t> damaged = ReadBytes(Qrs());
    ASSERT_TRUE(doc_->OnOpenDocument(Qrs())) << (Messages().empty() ? "" : Messages()[0]);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(m.why), std::string::npos) << Messages()[0];
    EXPECT_EQ(ReadBytes(Bak()), good);
    if (m.read_on) {
      EXPECT_NE(Messages()[0].find("Its backup copy " + Bak() + " was left as it is"), std::string::npos)
          << Messages()[0];
      EXPECT_EQ(ReadBytes(Qrs()), damaged);
      doc_->OnCloseDocument();
      continue;
    }
    EXPECT_NE(Messages()[0].find("The recording " + Qrs() + " was damaged"), std::string::npos)
        << Messages()[0];
    EXPECT_NE(Messages()[0].find("replaced by its backup copy " + Bak()), std::string::npos) << Messages()[0];
    EXPECT_EQ(ReadBytes(Qrs()), good);
    const RecordingContent content = GoodContent();
    EXPECT_TRUE(std::ranges::equal(doc_->GetQRSList().Elements(), content.beats));
    EXPECT_TRUE(std::ranges::equal(doc_->GetEventList().Elements(), content.events));
    EXPECT_TRUE(doc_->IsFileHeld());
    doc_->OnCloseDocument();
  }
}

// Without a sound backup the damaged file is refused and no file changes: neither a missing backup
// is made of it nor a damaged one refreshed. The recording shown before stays. Only unknown codes
// are read on, as a newer writer's may be.
TEST_F(DamagedLists, DamagedFileWithoutSoundBackupIsRefused) {
  const std::string first = WriteRecording(clock_, Base("00001"), GoodContent());
  ASSERT_TRUE(doc_->OnOpenDocument(first));
  for (const bool damaged_backup : {false, true}) {
    for (const Mutation& m : kMutations) {
      SCOPED_TRACE(std::string(m.name) + (damaged_backup ? ", backup damaged too" : ", no backup"));
      std::filesystem::remove(Bak());
      Write([&](const std::vector<uint8_t>& g) { return Mutated(g, m); });
      if (damaged_backup) WriteBytes(Bak(), ReadBytes(Qrs()));
      const auto before = Snapshot(temp_.Path());
      const std::string shown = doc_->GetPathName();
      prompt_.ClearLog();

      if (m.read_on) {
        EXPECT_TRUE(doc_->OnOpenDocument(Qrs())) << (Messages().empty() ? "" : Messages()[0]);
        continue;
      }
      EXPECT_FALSE(doc_->OnOpenDocument(Qrs()));
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_NE(Messages()[0].find("The recording " + Qrs() + " cannot be read"), std::string::npos)
          << Messages()[0];
      EXPECT_NE(Messages()[0].find(m.why), std::string::npos) << Messages()[0];
      EXPECT_NE(Messages()[0].find(damaged_backup ? "Its backup copy " + Bak() + " is damaged as well"
                                                  : "There is no backup copy of it"),
                std::string::npos)
          << Messages()[0];
      EXPECT_EQ(Snapshot(temp_.Path()), before);
      EXPECT_EQ(doc_->GetPathName(), shown);
      EXPECT_TRUE(doc_->IsFileHeld());
    }
  }
}

// What every writer stores passes: beats on one sample, point events, an event reaching past the
// last beat, empty lists.
TEST(ListPlausibility, ListsAWriterStoresPass) {
  TQRSList beats;
  for (const int32_t position : {0, 10, 10, 200}) beats.Append(TQRSComplex(position, kClassNormal));
  TEventList events;
  events.Append(TEvent(0, 0, kClassUser));
  events.Append(TEvent(0, 500, kClassTachycardia));
  events.Append(TEvent(150, 150, kClassMarker));
  EXPECT_EQ(document::ImplausibleLists(beats, events), std::nullopt);
  EXPECT_EQ(document::ImplausibleLists(TQRSList(), TEventList()), std::nullopt);
}

}  // namespace damaged_lists_test
