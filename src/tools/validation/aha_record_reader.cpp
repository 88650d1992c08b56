/*
 * Opens a three-file AHA record from the name of its first channel and serves its annotations and
 * sample pairs. The constructor derives the other two names, resolves all three to existing
 * regular files, takes the shorter channel as the pair count and parses the annotations into
 * memory, so the getters afterwards just read members. Samples are not kept: ReadSamplePairs opens
 * both channel files anew on every call and reads the same range from each. File trouble leaves as
 * platform::IoError, a wrong name or damaged content as platform::FormatError.
 */
#include "tools/validation/aha_record_reader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "document/recording_files.h"
#include "platform/archive.h"
#include "platform/io_error.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExtension = ".dat";
constexpr size_t kSampleBytes = 2;

std::string FileName(std::string_view path) { return fs::path(path).filename().string(); }

// Where the two characters before ".dat" begin in the path; none when the name is too short or
// has another extension.
std::optional<size_t> MarkPosition(std::string_view path) {
  const std::string name = FileName(path);
  // The shortest name accepted has six characters, such as "x1.dat". The test also keeps the
  // unsigned subtractions below from wrapping.
  if (name.size() < kExtension.size() + 2) return std::nullopt;
  const std::string_view extension = std::string_view(name).substr(name.size() - kExtension.size());
  for (size_t i = 0; i < kExtension.size(); ++i)
    if (static_cast<char>(std::tolower(static_cast<unsigned char>(extension[i]))) != kExtension[i])
      return std::nullopt;
  // Counted in the whole path although the name was checked, which works because the name is the
  // path's tail: "d/x1.dat" has 8 characters, so the mark begins at 8 - 4 - 2 = 2, the "x".
  return path.size() - kExtension.size() - 2;
}

std::string Existing(const std::string& path) {
  const std::optional<std::string> found = document::ExistingFile(path);
  if (!found) throw platform::IoError(FileName(path), "the file does not exist");
  // A pipe under the name would hold the open until a writer came; a folder has no records.
  std::error_code error;
  // A status that cannot be read gives false as well and is refused with the same message.
  if (!fs::is_regular_file(*found, error)) throw platform::IoError(FileName(*found), "not a regular file");
  return *found;
}

// Sample count of a channel file; its length must be whole samples.
int64_t ChannelSamples(const std::string& path) {
  std::error_code error;
  const uintmax_t bytes = fs::file_size(path, error);
  // Tested before the value is used: on failure file_size returns the largest uintmax_t, an odd
  // number that would be reported as a bad length.
  if (error) throw platform::IoError(FileName(path), "cannot read the file size: " + error.message());
  if (bytes % kSampleBytes != 0)
    throw platform::FormatError(
        FileName(path), "length " + std::to_string(bytes) + " bytes is not a whole number of 16-bit samples");
  return static_cast<int64_t>(bytes / kSampleBytes);
}

// Reads count samples from sample number first on; a file that ends before them is damaged.
void ReadChannel(const std::string& path, int64_t first, size_t count, std::vector<int16_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw platform::IoError(FileName(path), "cannot open the file");
  // Seeking past the end does not throw here; the short read below reports it.
  in.seekg(static_cast<std::streamoff>(first) * static_cast<std::streamoff>(kSampleBytes));
  std::vector<uint8_t> bytes(count * kSampleBytes);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const auto got = static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0));
  // The message counts whole samples from the start of the file: with first 100, count 50 and 61
  // bytes read it says 130 samples, 150 needed.
  if (got != bytes.size())
    throw platform::FormatError(
        FileName(path), "ends after " + std::to_string(first + static_cast<int64_t>(got / kSampleBytes)) +
                            " samples; " + std::to_string(first + static_cast<int64_t>(count)) + " needed");
  // The caller's vector is touched after the read has succeeded, so a failure leaves it as it was.
  out.resize(count);
  for (size_t i = 0; i < count; ++i)
    out[i] = static_cast<int16_t>(platform::LoadLE16(&bytes[i * kSampleBytes]));
}

// Index into the counts table: "N" gives 0, "]" gives 9, and a character not listed gives 10, the
// entry for all others.
size_t CountIndex(char character) {
  const size_t at = TAhaRecordReader::kCountedCharacters.find(character);
  return at == std::string_view::npos ? TAhaRecordReader::kCountedCharacters.size() : at;
}

}  // namespace

std::string TAhaRecordReader::SecondChannelPath(std::string_view first_channel_path) {
  const std::optional<size_t> mark = MarkPosition(first_channel_path);
  if (!mark || first_channel_path[*mark + 1] != '1') return {};
  std::string path(first_channel_path);
  path[*mark + 1] = '2';
  return path;
}

std::string TAhaRecordReader::AnnotationPath(std::string_view first_channel_path) {
  const std::optional<size_t> mark = MarkPosition(first_channel_path);
  if (!mark || first_channel_path[*mark + 1] != '1') return {};
  std::string path(first_channel_path);
  // Both mark characters go, not just the channel digit: "R11.dat" becomes "RAN.dat".
  path.replace(*mark, 2, "AN");
  return path;
}

TAhaAnnotationTable TAhaRecordReader::ReadAnnotationFile(std::istream& in, std::string_view name) {
  TAhaAnnotationTable table;
  std::array<char, kAnnotationRecordBytes> record{};
  uint64_t offset = 0;
  for (;;) {
    in.read(record.data(), record.size());
    const std::streamsize got = in.gcount();
    if (got == 0) break;  // the end of the file also ends the list
    if (got != static_cast<std::streamsize>(record.size()))
      throw platform::FormatError(
          std::string(name) + ", offset " + std::to_string(offset),
          "annotation record cut short after " + std::to_string(got) + " of 16 bytes");
    // Seen as unsigned bytes, since a signed char would never equal the end marker 255.
    const auto* r = reinterpret_cast<const uint8_t*>(record.data());
    // Reached after a full 16 bytes were read, so an end record that is itself cut short is
    // refused above.
    if (r[0] == kEndMarker) break;
    const char character = static_cast<char>(r[1]);
    ++table.counts[CountIndex(character)];
    ++table.total;
    // Past the limit a record still counts in the totals above but is no longer held.
    if (table.held.size() < kMaxAnnotations) {
      // Two 16-bit words, the high one first, each little-endian.
      const uint32_t time = (uint32_t{platform::LoadLE16(r + 2)} << 16) | platform::LoadLE16(r + 4);
      // Time bytes 01 00 02 00 give 1 * 65536 + 2 = 65538.
      table.held.push_back({character, time, static_cast<int16_t>(platform::LoadLE16(r + 6))});
    }
    offset += record.size();
  }
  return table;
}

TAhaRecordReader::TAhaRecordReader(const std::string& first_channel_path) {
  const std::string second = SecondChannelPath(first_channel_path);
  const std::string annotation = AnnotationPath(first_channel_path);
  // Both derived names are empty in the same cases, so testing one is enough.
  if (second.empty())
    throw platform::FormatError(FileName(first_channel_path),
                                "not the first channel file of a record (\"...1.dat\")");
  first_path_ = Existing(first_channel_path);
  second_path_ = Existing(second);
  annotation_path_ = Existing(annotation);
  // Samples that the longer channel has beyond the shorter one have no partner and stay out of
  // reach.
  pair_count_ = std::min(ChannelSamples(first_path_), ChannelSamples(second_path_));
  std::ifstream in(annotation_path_, std::ios::binary);
  if (!in) throw platform::IoError(FileName(annotation_path_), "cannot open the file");
  annotations_ = ReadAnnotationFile(in, FileName(annotation_path_));
  // The parser takes a read that yields nothing as the end of the list, so a failing device could
  // pass for a short list; the stream's bad state tells the two apart.
  if (in.bad()) throw platform::IoError(FileName(annotation_path_), "read error");
}

void TAhaRecordReader::ReadSamplePairs(int64_t first_pair, size_t count, std::vector<int16_t>& first,
                                       std::vector<int16_t>& second) const {
  // The order matters: the subtraction is done once first_pair is known to lie in 0 to
  // pair_count_, so it cannot turn negative, and no sum can overflow. With 1000 pairs, 100 from
  // pair 900 pass and 101 do not.
  if (first_pair < 0 || first_pair > pair_count_ || static_cast<uint64_t>(pair_count_ - first_pair) < count)
    throw platform::FormatError(FileName(first_path_), "the record holds " + std::to_string(pair_count_) +
                                                           " sample pairs; " + std::to_string(count) +
                                                           " from pair " + std::to_string(first_pair) +
                                                           " asked for");
  // When the second channel fails, the first vector already holds its new samples.
  ReadChannel(first_path_, first_pair, count, first);
  ReadChannel(second_path_, first_pair, count, second);
}

int64_t TAhaRecordReader::GetCount(char character) const {
  return annotations_.counts[CountIndex(character)];
}

}  // namespace tools
