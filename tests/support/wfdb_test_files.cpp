/*
 * Builds WFDB files for tests, the counterpart of the readers in wfdb_record. WriteTestRecord puts
 * header, samples and annotations together from the encoders, which can also be called alone.
 */
#include "support/wfdb_test_files.h"

namespace testsupport {

// Needs at least one signal, none shorter than the first, and values from -2048 to 2047, as higher
// bits are cut off.
std::vector<uint8_t> Encode212(const std::vector<std::vector<int16_t>>& signals) {
  std::vector<int16_t> flat;
  for (size_t i = 0; i < signals[0].size(); ++i)
    for (const auto& s : signals) flat.push_back(s[i]);
  std::vector<uint8_t> bytes;
  for (size_t k = 0; k < flat.size(); k += 2) {
    const uint16_t a = static_cast<uint16_t>(flat[k]) & 0x0FFF;
    const uint16_t b = k + 1 < flat.size() ? static_cast<uint16_t>(flat[k + 1]) & 0x0FFF : 0;
    bytes.push_back(static_cast<uint8_t>(a & 0xFF));
    // Upper bits of the first sample go low, those of the second high: 995 and 1011 become e3 33
    // f3.
    bytes.push_back(static_cast<uint8_t>(((a >> 8) & 0x0F) | ((b >> 4) & 0xF0)));
    // A last sample without a partner takes two bytes.
    if (k + 1 < flat.size()) bytes.push_back(static_cast<uint8_t>(b & 0xFF));
  }
  return bytes;
}

std::vector<uint8_t> EncodeAnnotations(const std::vector<TestAnnotation>& annotations) {
  std::vector<uint8_t> out;
  auto word = [&out](int code, int value) {
    const uint16_t w = static_cast<uint16_t>((code << 10) | (value & 0x3FF));
    out.push_back(static_cast<uint8_t>(w));
    out.push_back(static_cast<uint8_t>(w >> 8));
  };
  // Mirrors the reader's running state, so only changes need a word.
  int64_t time = 0;
  int channel = 0;
  int number = 0;
  for (const TestAnnotation& a : annotations) {
    int64_t delta = a.sample - time;
    // Ten bits hold 0 to 1023; larger or backward steps go into a skip, and the annotation itself
    // then carries difference 0.
    if (delta > 1023 || delta < 0) {
      word(59, 0);
      const uint32_t d = static_cast<uint32_t>(delta);
      // High half first, cut into the 6 and 10 bits that word() joins again: 98677 is 0x18175,
      // giving (0, 1) and then (32, 373).
      word(static_cast<int>(d >> 26), static_cast<int>((d >> 16) & 0x3FF));
      word(static_cast<int>((d >> 10) & 0x3F), static_cast<int>(d & 0x3FF));
      delta = 0;
    }
    word(a.code, static_cast<int>(delta));
    time = a.sample;
    if (a.subtype != 0) word(61, a.subtype);
    // A return to 0 is a change too and must be written, or the reader would carry the old channel
    // on.
    if (a.channel != channel) word(62, a.channel);
    if (a.number != number) word(60, a.number);
    channel = a.channel;
    number = a.number;
    if (!a.aux.empty()) {
      // The length has ten bits, so a text may have at most 1023 bytes.
      word(63, static_cast<int>(a.aux.size()));
      out.insert(out.end(), a.aux.begin(), a.aux.end());
      if (a.aux.size() % 2 != 0) out.push_back(0);
    }
  }
  word(0, 0);
  return out;
}

// Wraps to signed 16 bits like the reader's sum: 30000 + 10000 gives -25536.
int Checksum(const std::vector<int16_t>& signal) {
  uint16_t sum = 0;
  for (int16_t v : signal) sum = static_cast<uint16_t>(sum + static_cast<uint16_t>(v));
  return static_cast<int16_t>(sum);
}

// Signals must be non-empty, equally long and within 12 bits.
std::filesystem::path WriteTestRecord(const std::filesystem::path& dir, const std::string& name, int rate,
                                      const std::vector<std::vector<int16_t>>& signals,
                                      const std::vector<TestAnnotation>& annotations) {
  std::string header = name + " " + std::to_string(signals.size()) + " " + std::to_string(rate) + " " +
                       std::to_string(signals[0].size()) + "\n";
  for (size_t i = 0; i < signals.size(); ++i) {
    // No baseline is given in parentheses, so the reader takes the ADC zero, 1024.
    header += name + ".dat 212 200 11 1024 " + std::to_string(signals[i][0]) + " " +
              std::to_string(Checksum(signals[i])) + " 0 lead" + std::to_string(i + 1) + "\n";
  }
  header += "# made by a test\n";
  WriteText(dir / (name + ".hea"), header);
  WriteBytes(dir / (name + ".dat"), Encode212(signals));
  if (!annotations.empty()) WriteBytes(dir / (name + ".atr"), EncodeAnnotations(annotations));
  // Without extension, as ReadWfdbRecord expects it.
  return dir / name;
}

}  // namespace testsupport
