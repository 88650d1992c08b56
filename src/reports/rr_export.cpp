/*
 * Turns a recording's beat list into tab-separated text: a start-time line, then one line per pair
 * of neighbouring beats. WriteRRFile opens the output first, then steps a TRRExport through
 * indices 1 to LineCount, collecting lines in one string that is written out in pieces, and
 * commits last. AppendLine measures the ST segment only when the earlier beat is Normal; other
 * beats get blank fields, so the columns stay aligned.
 */
#include "reports/rr_export.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <span>

#include "analysis/st/st_analyzer.h"
#include "common/time_formatter.h"
#include "document/beat_class.h"
#include "document/patient_data.h"
#include "document/qrs_list.h"
#include "document/record_format.h"
#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "platform/atomic_file_writer.h"
#include "platform/resources.h"
#include "reports/printer_base.h"

namespace {

constexpr int kMsPerDay = 24 * 3600 * 1000;
// Flushed to the file in pieces of this size; a day of beats is megabytes.
constexpr size_t kFlushBytes = 64 * 1024;

// snprintf returns the length the full text would need, which can exceed the buffer, so the count
// is capped at the 95 characters really stored. A negative result appends nothing.
void AppendFormatted(std::string& out, const char* format, double a, double b, double c) {
  char buffer[96];
  const int n = std::snprintf(buffer, sizeof buffer, format, a, b, c);
  if (n > 0) out.append(buffer, static_cast<size_t>(std::min<int>(n, sizeof buffer - 1)));
}

void WriteOut(platform::AtomicFileWriter& file, std::string& buffer) {
  file.Write(std::span(reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size()));
  buffer.clear();
}

}  // namespace

std::string ExportFileNamePart(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Plain char may be signed; a UTF-8 byte such as 0xC3 would then be negative, pass the < 0x20
    // test and be replaced by a dash.
    const auto u = static_cast<unsigned char>(c);
    if (c == '.' || c == ':' || c == '/' || u < 0x20 || u == 0x7f) c = '-';
  }
  return out;
}

std::string RRExportBaseName(const TPatientData& patient, const TRecordingData& recording,
                             std::string_view recording_number) {
  std::string base;
  if (!patient.surname.empty()) base += patient.surname + " ";
  if (!patient.first_name.empty()) base += patient.first_name + " ";
  base += recording.GetStartDateText() + " " + recording.GetStartTimeText() + " ";
  base += recording_number;
  // Cleaning the joined text also covers the date and time, so a time written 10:15:00 becomes
  // 10-15-00.
  return ExportFileNamePart(base);
}

TRRExport::TRRExport(CZK470Doc& doc)
    : doc_(doc), rate_(doc.GetSampleRate()), analyzer_(std::make_unique<analysis::TSTAnalyzer>(doc)) {}

TRRExport::~TRRExport() = default;

int TRRExport::LineCount() const {
  const int n = doc_.GetQRSList().GetSize();
  return n < 2 ? 0 : n - 1;
}

std::string TRRExport::StartLine() const {
  const std::optional<platform::LocalDateTime> start =
      document::ToLocalDateTime(doc_.GetRecordingData().start_time);
  // Without a valid start time the line shows midnight.
  const int seconds = start ? start->hour * 3600 + start->minute * 60 + start->second : 0;
  const int time_ms = (seconds * 1000) % kMsPerDay;
  return TTimeFormatter(PrintLocale()).FormatHMS(time_ms) + "\n";
}

void TRRExport::AppendLine(int index, std::string& out) {
  const auto beats = doc_.GetQRSList().Elements();
  const TQRSComplex& r = beats[static_cast<size_t>(index - 1)];
  const TQRSComplex& q = beats[static_cast<size_t>(index)];
  // Each position is truncated to ms before subtracting, so an interval equals the difference of
  // the printed times. At 128 samples per second, positions 1 and 2 give 7 and 15 ms, an interval
  // of 8, though one sample lasts 7.8 ms.
  const auto ms = [this](int32_t position) { return static_cast<long long>(DurationMs(position, rate_)); };
  const long long t_r = ms(r.GetPosition());
  out += std::to_string(t_r);
  out += '\t';
  out += std::to_string(ms(q.GetPosition()) - t_r);
  out += '\t';
  const int beat_class = r.GetClass();
  out += HasRrExportLabel(beat_class) ? platform::LoadString(kFirstClassLabelString + beat_class)
                                      : std::string(" ");

  const int first = analyzer_->GetFirstChannel();
  const int end = analyzer_->GetChannelEnd();
  // One blank per field a Normal beat would have: two times plus three per channel, so eight for
  // two channels.
  if (beat_class != kClassNormal) {
    out += "\t \t ";
    for (int c = first; c < end; ++c) out += "\t \t \t ";
    out += '\n';
    return;
  }
  int32_t j_ms = 0;
  int32_t st_ms = 0;
  std::array<double, 2> j_level{};
  std::array<double, 2> st_level{};
  std::array<double, 2> difference{};
  std::array<double, 2> slope_value{};
  // index - 1 is the earlier beat, the same one whose time and class begin the line.
  analyzer_->MeasureBeat(index - 1, j_ms, st_ms, j_level, st_level, difference, slope_value);
  AppendSTFields(j_ms, st_ms, j_level, st_level, first, end, out);
  out += '\n';
}

void TRRExport::AppendSTFields(int32_t j_time_ms, int32_t st_time_ms, const std::array<double, 2>& j_level,
                               const std::array<double, 2>& st_level, int first, int end, std::string& out) {
  out += '\t';
  out += std::to_string(j_time_ms);
  out += '\t';
  out += std::to_string(st_time_ms);
  const int32_t span_ms = st_time_ms - j_time_ms;
  for (int c = first; c < end; ++c) {
    const size_t i = static_cast<size_t>(c);
    // Levels 0.10 and 0.16 mV taken 60 ms apart give 0.06 / 60 * 1000 = 1.00 mV/s. The guard also
    // keeps a zero span out of the division.
    const double slope = span_ms < 1 ? 9999.0 : (st_level[i] - j_level[i]) / span_ms * 1000.0;
    AppendFormatted(out, "\t%.2f\t%.2f\t%.2f", j_level[i], st_level[i], slope);
  }
}

int WriteRRFile(CZK470Doc& doc, const std::string& path, const std::function<bool(int index)>& after_line) {
  // The export lies beside recordings and may find anything at its name: the atomic writer refuses
  // what is no regular file (a pipe would block the open until a reader came) and replaces a link
  // instead of writing through it.
  std::optional<platform::AtomicFileWriter> file;
  // Only the opening is translated to RRFileOpenError; errors from later writes or the commit pass
  // through as they are.
  try {
    file.emplace(path);
  } catch (const platform::IoError& error) {
    throw RRFileOpenError(path, error.fault());
  }
  int written = 0;
  if (doc.GetQRSList().GetSize() >= 2) {
    TRRExport exporter(doc);
    std::string buffer = exporter.StartLine();
    const int lines = exporter.LineCount();
    for (int i = 1; i <= lines; ++i) {
      exporter.AppendLine(i, buffer);
      ++written;
      if (buffer.size() >= kFlushBytes) WriteOut(*file, buffer);
      // The line is already buffered and counted here, so stopping keeps it in the file.
      if (after_line && !after_line(i)) break;
    }
    WriteOut(*file, buffer);
  }
  file->Commit();
  return written;
}
