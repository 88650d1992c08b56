/*
 * Turns a validation set and a record number into file names and paths, and formats the numbers of
 * the statistics tables. ValidationRecordNumbers gives candidates, not existing records, so
 * callers test for the files themselves.
 */
#include "tools/validation/validation_records.h"

#include <cmath>

#include "document/record_format.h"
#include "document/recording_files.h"
#include "document/zk470_doc.h"

namespace tools {

std::vector<int> ValidationRecordNumbers(ValidationSet set) {
  std::vector<int> numbers;
  switch (set) {
    case ValidationSet::kAha:
      // Series 3, record 7 gives 3 x 1000 + 200 + 7 = 3207; the set has 80 numbers.
      for (int series = 1; series <= 8; ++series)
        for (int record = 1; record <= 10; ++record) numbers.push_back(series * 1000 + 200 + record);
      break;
    case ValidationSet::kMit:
      for (int number = 100; number <= 899; ++number) numbers.push_back(number);
      break;
    case ValidationSet::kEsc:
      for (int number = 100; number <= 1399; ++number) numbers.push_back(number);
      break;
  }
  return numbers;
}

std::string ValidationRecordFileName(ValidationSet set, int number, std::string_view extension) {
  std::string name;
  switch (set) {
    case ValidationSet::kAha:
      name = "AHA";
      break;
    case ValidationSet::kMit:
      name = "MIT";
      break;
    case ValidationSet::kEsc:
      // Pads to four digits: 103 becomes "ESC0103", 1304 becomes "ESC1304".
      name = number < 1000 ? "ESC0" : "ESC";
      break;
  }
  return name + std::to_string(number) + std::string(extension);
}

std::string ValidationRecordPath(std::string_view folder, ValidationSet set, int number,
                                 std::string_view extension) {
  const std::string plain = CZK470Doc::JoinPath(folder, ValidationRecordFileName(set, number, ""));
  // Finalizing a record gives it the recording number "V----" after a blank, with all its files.
  const std::string finalized = plain + " V----";
  // The ".QRS" decides for every extension, so all files of a record come from the same name. The
  // plain name wins when both or neither exist.
  const std::string stem =
      !document::ExistingFile(plain + ".QRS") && document::ExistingFile(finalized + ".QRS") ? finalized
                                                                                            : plain;
  // As spelt on disk: records copied from another system may carry lower-case extensions.
  const std::string path = stem + std::string(extension);
  // A file that does not exist still gets a path, so a result is no proof of a file.
  return document::ExistingFile(path).value_or(path);
}

std::string StatisticField(double value, int width, int decimals) {
  std::string text = std::isfinite(value) ? document::FormatFixedPoint(value, decimals) : "-";
  // Pads on the left only: "-0.15" at width 6 gets one blank, while a longer text is kept whole
  // and widens its column.
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

}  // namespace tools
