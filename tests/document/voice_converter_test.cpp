/*
 * Writes small voice files into a temporary folder, converts them with ConvertVoiceToWave and
 * checks the waves byte by byte. VoiceFile builds the input, and WaveData cuts the sound bytes out
 * of the output so that they can be compared without the header. Each sound byte comes from the
 * step between two neighbouring samples, so n samples give n - 1 bytes. The failure cases also pin
 * the exact error text and, where the voice file cannot be read, that an existing target keeps its
 * bytes.
 */
#include "document/voice_converter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "sample_test_files.h"

namespace {

using namespace sampletest;

// A 20-byte header, 16 filler bytes and then the count in little endian, comes before the samples.
// The count is passed separately so that a case can state more samples than the file holds.
std::vector<uint8_t> VoiceFile(const std::vector<uint8_t>& samples, uint32_t count) {
  std::vector<uint8_t> bytes(16, 0xAB);
  bytes.resize(20);
  platform::StoreLE32(bytes.data() + 16, count);
  bytes.insert(bytes.end(), samples.begin(), samples.end());
  return bytes;
}

// The length comes from the data chunk's size field at offset 40, which leaves out the padding
// byte after an odd chunk. The wave must hold the 44-byte header and all the bytes that field
// states.
std::vector<uint8_t> WaveData(const std::vector<uint8_t>& wave) {
  const uint32_t size = platform::LoadLE32(wave.data() + 40);
  return {wave.begin() + 44, wave.begin() + 44 + size};
}

TEST(ConvertVoiceToWave, WritesEightBitMonoAt16kHz) {
  TempFolder folder;
  // Steps +1, -1, +3, +3 (253 -> 0 wraps), +3: values 256, -256, 768, 768, 768.
  const std::string voice = folder.Write("v.VOI", VoiceFile({250, 251, 250, 253, 0, 3}, 6));
  const std::string wave = folder.File("v.PID");
  std::string error;
  ASSERT_TRUE(ConvertVoiceToWave(voice, wave, error)) << error;
  const std::vector<uint8_t> w = ReadAll(wave);
  ASSERT_EQ(w.size(), 44u + 5 + 1);  // odd data chunk padded to a word
  EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
  // The RIFF size excludes the 8 bytes up to its own end but includes the padding: 50 - 8 = 42.
  EXPECT_EQ(platform::LoadLE32(w.data() + 4), w.size() - 8);
  EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(platform::LoadLE32(w.data() + 16), 16u);
  EXPECT_EQ(platform::LoadLE16(w.data() + 20), 1);
  EXPECT_EQ(platform::LoadLE16(w.data() + 22), 1);
  EXPECT_EQ(platform::LoadLE32(w.data() + 24), 16000u);
  EXPECT_EQ(platform::LoadLE32(w.data() + 28), 16000u);
  EXPECT_EQ(platform::LoadLE16(w.data() + 32), 1);
  EXPECT_EQ(platform::LoadLE16(w.data() + 34), 8);
  EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
  // min -256, max 768: scale 4; the largest step would be 256 and is kept at 255.
  EXPECT_EQ(WaveData(w), (std::vector<uint8_t>{128, 0, 255, 255, 255}));
}

// A link planted under the voice file's name is replaced by the wave; what it names is never
// written, and nothing is made where a dangling one points.
TEST(ConvertVoiceToWave, ALinkUnderTheWaveNameIsReplacedNeverWrittenThrough) {
  struct Case {
    const char* name;
    bool dangling;
  };
  constexpr Case kCases[] = {{"to a file elsewhere", false}, {"dangling", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string voice = folder.Write("v.VOI", VoiceFile({250, 251, 250, 253, 0, 3}, 6));
    const std::filesystem::path elsewhere = std::filesystem::path(folder.File("elsewhere"));
    std::filesystem::create_directories(elsewhere);
    const std::filesystem::path outside = elsewhere / "victim";
    const std::vector<uint8_t> old_bytes{'o', 'l', 'd'};
    // For the dangling case the target stays uncreated, so any entry found in its folder
    // afterwards was written through the link.
    if (!c.dangling) testsupport::WriteBytes(outside, old_bytes);
    const std::filesystem::path wave = folder.File("v.PID");
    std::filesystem::create_symlink(outside, wave);
    std::string error;
    ASSERT_TRUE(ConvertVoiceToWave(voice, wave.string(), error)) << error;
    EXPECT_FALSE(std::filesystem::is_symlink(wave));
    EXPECT_EQ(WaveData(ReadAll(wave.string())), (std::vector<uint8_t>{128, 0, 255, 255, 255}));
    if (c.dangling)
      EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    else
      EXPECT_EQ(ReadAll(outside.string()), old_bytes);
  }
}

TEST(ConvertVoiceToWave, UnguardedCasesOfTheRecorderFile) {
  TempFolder folder;
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool ok;
    std::vector<uint8_t> want_data;
    std::string want_error;
  };
  // Built before the table because the expected error texts contain this path; every case then
  // rewrites the same file.
  const std::string v = folder.File("v.VOI");
  const Case cases[] = {
      {"all steps equal: silence", VoiceFile({5, 6, 7, 8}, 4), true, {128, 128, 128}, ""},
      {"one sample: an empty sound", VoiceFile({5}, 1), true, {}, ""},
      {"no sample", VoiceFile({}, 0), true, {}, ""},
      {"count beyond the file", VoiceFile({1, 2, 3}, 4), false, {}, "Error reading VoicFile " + v + " !"},
      {"huge count", VoiceFile({1, 2, 3}, 0xFFFFFFFF), false, {}, "Error reading VoicFile " + v + " !"},
      {"header cut off", std::vector<uint8_t>(19, 0), false, {}, "Error reading VoicFile " + v + " !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write("v.VOI", c.file);
    // The target already holds three bytes, so a success must replace them and a failure must
    // leave them.
    const std::string wave = folder.Write("v.PID", {1, 2, 3});
    std::string error;
    EXPECT_EQ(ConvertVoiceToWave(v, wave, error), c.ok);
    EXPECT_EQ(error, c.want_error);
    if (c.ok)
      EXPECT_EQ(WaveData(ReadAll(wave)), c.want_data);
    else
      EXPECT_EQ(ReadAll(wave), (std::vector<uint8_t>{1, 2, 3}));  // the old file stays
  }
  std::string error;
  EXPECT_FALSE(ConvertVoiceToWave(folder.File("missing.VOI"), folder.File("m.PID"), error));
  EXPECT_EQ(error, "Error reading VoicFile " + folder.File("missing.VOI") + " !");
  // The input is valid here, so only the target, whose parent folders do not exist, can make the
  // conversion fail.
  folder.Write("ok.VOI", VoiceFile({1, 2}, 2));
  const std::string unwritable = folder.File("no/such/folder/x.PID");
  EXPECT_FALSE(ConvertVoiceToWave(folder.File("ok.VOI"), unwritable, error));
  EXPECT_EQ(error, "Error writing PIDFile " + unwritable + " !");
}

}  // namespace
