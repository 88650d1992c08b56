#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/truth_list.h"
#include "support/wfdb_record.h"

namespace testsupport {

// One reference annotation as the validation statistic reads it from an ".ANO" file: the time in
// milliseconds from the record's start and the label (MIT mnemonic, '.' for a normal beat). A
// converted record's times are whole samples at 125 Hz (8 ms each), so time / 8 is the position.
struct ReferenceBeat {
  int32_t time_ms = 0;
  char label = '.';

  bool operator==(const ReferenceBeat&) const = default;
};

// A rhythm annotation of the record at 125 Hz: where the rhythm named by its text ("(VFL", "(N")
// begins.
struct ReferenceRhythm {
  int32_t position = 0;
  std::string rhythm;

  bool operator==(const ReferenceRhythm&) const = default;
};

// A record brought to the store's rate and unit.
struct WfdbConversion {
  std::string record_name;
  int channels = 0;  // 2 or 3: the reference signal file holds no other count
  // Minutes the compressed file shows: the whole minutes of the record, and a last partial one
  // that lacks at most a second (a skip's few samples), filled with the record's last sample.
  int minutes = 0;
  // Per channel at 125 Hz in 5-microvolt units, 12-bit range: the whole resampled record. The
  // reference signal file holds exactly these.
  std::vector<std::vector<int16_t>> resampled;
  // Per channel, `minutes` x 7500: what a reader decodes from the compressed file (even values,
  // within a few units of `resampled`).
  std::vector<std::vector<int16_t>> cmp_samples;
  std::vector<uint8_t> cmp_bytes;
  std::vector<ReferenceBeat> references;  // every beat and flutter mark of the record, in order
  std::vector<ReferenceRhythm> rhythms;   // the rhythm annotations, in order, at the references' positions
  TruthList truth;                        // beats at 125 Hz within `minutes`
};

// Resamples every signal to 125 Hz (anti-aliasing low-pass), scales it from the record's gain and
// baseline to 5-microvolt units, and encodes it in the new compressed format. A record with one
// signal gets it twice; of more than three signals the first three are kept. Throws
// platform::FormatError for a record the store cannot hold (rate not a whole number of hertz, no
// samples). skip_samples leaves out the record's first samples (at its own rate) before the
// conversion, and the annotations with them: those before the new start are dropped, the rest move
// by as many samples. It starts the same record on another phase of the 125 Hz grid. Throws
// std::invalid_argument unless 0 <= skip_samples < the record's length.
WfdbConversion ConvertWfdbRecord(const WfdbRecord& record, const std::vector<WfdbAnnotation>& annotations,
                                 int64_t skip_samples = 0);

// Reads <record>.hea, its signal file and <record>.atr (no annotations when that file is missing)
// and writes <out>.CMP, the reference signal file <out>.15<channels> (125 Hz, 5 microvolts per
// unit), <out>.ANO (reference beats in milliseconds), <out>.truth.txt and <out>.setup.txt, each
// replaced atomically. The compressed file holds one minute more than it shows (its reader shows
// one fewer than it holds); the reference signal file holds the whole resampled record.
// skip_samples as for ConvertWfdbRecord; a skip it refuses writes nothing.
WfdbConversion ConvertWfdbRecordToFiles(const std::filesystem::path& record,
                                        const std::filesystem::path& out_base, int64_t skip_samples = 0);

// ".ANO": 5-byte records, int32 little-endian milliseconds then the label byte.
void WriteAnoFile(const std::filesystem::path& path, const std::vector<ReferenceBeat>& references);
std::vector<ReferenceBeat> ReadAnoFile(const std::filesystem::path& path);

// Frames of 16-bit little-endian words holding 12-bit values, channel after channel.
std::vector<uint8_t> EncodeReferenceSignal(const std::vector<std::vector<int16_t>>& channels);

}  // namespace testsupport
