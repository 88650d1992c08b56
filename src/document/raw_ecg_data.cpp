/*
 * Serves one-minute blocks of ECG samples from a recording file. Opening picks a reader from the
 * file name and works out how many whole minutes there are; LoadMinute then fills the shared
 * three-channel cache through that reader, and the channel and lead readers copy out of it.
 * Channel reads also search a list of recently decoded minutes, while analysis reads go from the
 * cache straight to a load, so that markers and beat samples can be collected. A new index drops
 * the run's open file and the kept minutes and restarts the beat samples.
 */
#include "document/raw_ecg_data.h"

#include <algorithm>
#include <ostream>
#include <span>

#include "document/document_context.h"
#include "document/recording_files.h"
#include "document/ref_signal_file.h"
#include "document/sample_file.h"
#include "document/sample_word.h"
#include "platform/archive.h"
#include "platform/io_error.h"

namespace {

constexpr uint64_t kMinuteSamples = TRawECGData::kSamplesPerMinute;
constexpr uint64_t kTapBytesPerMinute = 2 * kMinuteSamples;                     // two channels, one byte
constexpr uint64_t kRx3BytesPerMinute = kMinuteSamples * sizeof(uint16_t);      // one channel, one word
constexpr uint64_t kKzcBytesPerMinute = 2 * kMinuteSamples * sizeof(uint16_t);  // two channels, one word

// Rounds up so that a partly filled last minute still counts: at 15000 bytes per minute, 15001
// bytes give 2 and 0 bytes give 0. The limit is applied in 64 bits, before the narrowing cast.
int CeilMinutes(uint64_t bytes, uint64_t per_minute) {
  return static_cast<int>(std::min<uint64_t>((bytes + per_minute - 1) / per_minute, INT32_MAX));
}

// Minutes of an uncompressed sample file: a TAP file counts whole minutes only.
int UncompressedMinutes(TRawECGData::ReaderKind kind, uint64_t size) {
  if (kind == TRawECGData::kReaderTap)
    return static_cast<int>(std::min<uint64_t>(size / kTapBytesPerMinute, INT32_MAX));
  return CeilMinutes(size, kind == TRawECGData::kReaderRx3 ? kRx3BytesPerMinute : kKzcBytesPerMinute);
}

}  // namespace

TRawECGData::ReaderKind TRawECGData::ReaderKindOf(const std::string& path) {
  // A path under three characters skips the ending tests and goes to the name test. A known ending
  // wins over that test.
  if (path.size() >= 3) {
    const std::string ext = document::LastThreeUpper(path);
    if (ext == "CMP") return kReaderCmp;
    if (ext == "DAT") return kReaderDat;
    if (ext == "TAP") return kReaderTap;
    if (ext == "RX3") return kReaderRx3;
    if (ext == "KZC") return kReaderKzc;
    if (ext == "KHI") return kReaderKhi;
  }
  return IsRefSignalFileName(path) ? kReaderRefSignal : kReaderNone;
}

TRawECGData::TRawECGData(TZK130InfoList* sink) : sink_(sink) {}

TRawECGData::TRawECGData(TZK130InfoList* sink, std::string path) : path_(std::move(path)), sink_(sink) {
  // Construct must come first: it sets reader_kind_, which the index scan switches on.
  Construct();
  InitECGDecomp();
}

TRawECGData::TRawECGData(TZK130InfoList* sink, std::string path, std::ostream& report)
    : path_(std::move(path)), sink_(sink) {
  Construct();
  CheckECGDecomp(report);
}

void TRawECGData::Construct() {
  reader_kind_ = ReaderKindOf(path_);
  mSampleRate = kSampleRateHz;
  channel_count_ = 2;
  EmptyCache();
}

// Blocks from zero_from_ on are already all 0, so only those between first_cleared and zero_from_
// are cleared. With first_cleared 0 and zero_from_ 2, blocks 0 and 1 are cleared, block 2 is
// skipped and zero_from_ becomes 0. Blocks below first_cleared keep their old samples, so the
// caller must overwrite them.
void TRawECGData::EmptyCache(int first_cleared) {
  cached_minute_ = -1;
  for (TECGBlock& block : cache_) block.minute = -1;
  first_cleared = std::max(first_cleared, 0);
  for (int c = first_cleared; c < std::min(zero_from_, kMaxChannels); ++c)
    cache_[static_cast<size_t>(c)].Clear();
  zero_from_ = std::min(zero_from_, first_cleared);
}

const std::string& TRawECGData::GetIndexNote() const {
  return reader_kind_ == kReaderCmp || reader_kind_ == kReaderDat ? decoder_.IndexNote() : index_note_;
}

void TRawECGData::SetWholeMinutes(int minutes) {
  mCurWholeMinutes = std::clamp(minutes, 0, kMaxWholeMinutes);
}

void TRawECGData::BeginRun() {
  DropRunState();
  run_open_ = true;
}

void TRawECGData::EndRun() {
  DropRunState();
  beat_samples_.reset();
  run_open_ = false;
}

void TRawECGData::KeepBeatSamplesFor(const BeatSampleCache::Plan& plan) {
  beat_samples_ = std::make_unique<BeatSampleCache>(plan);
}

void TRawECGData::KeepBeatSamples(int32_t position) {
  if (beat_samples_) beat_samples_->AddBeat(position, mCurWholeMinutes);
}

// The move leaves the member null, so a second call returns null and channel reads may use the
// kept minutes again.
std::unique_ptr<BeatSampleCache> TRawECGData::TakeBeatSamples() {
  if (beat_samples_) beat_samples_->Seal();
  return std::move(beat_samples_);
}

void TRawECGData::DropRunState() { run_file_.reset(); }

// The reference points either into the caller's local or to run_file_, so the caller must keep
// local alive until its read is done. In a run the file is opened by the first load and then
// reused.
const SampleFile& TRawECGData::FileForLoad(std::optional<SampleFile>& local) {
  if (!run_open_) return local.emplace(path_);
  if (!run_file_) run_file_ = std::make_unique<SampleFile>(path_);
  return *run_file_;
}

// Everything is reset before the file is touched, and the minute count is stored only at the end,
// so a throw leaves 0 whole minutes. The sample cache is not emptied here; Reopen does that.
void TRawECGData::InitECGDecomp() {
  DropRunState();
  kept_.clear();
  if (beat_samples_) beat_samples_->Restart();
  mCurWholeMinutes = 0;
  compressed_format_ = 0;
  channel_count_ = 2;
  index_note_.clear();
  decoder_.Reset();
  int minutes = 0;
  switch (reader_kind_) {
    case kReaderTap:
    case kReaderRx3:
    case kReaderKzc:
      minutes = UncompressedMinutes(reader_kind_, SampleFile(path_).Size());
      break;
    case kReaderKhi: {
      SampleFile probe(path_);  // an IoError of its own when the file cannot be opened
      if (!exchange_file_.ReadHeader(path_))
        throw platform::FormatError(path_ + ", header", "not a KHI exchange file this program reads");
      // The blocks hold the displayed channels, at most three.
      const uint32_t shown = std::min<uint32_t>(exchange_file_.display_count, kMaxChannels);
      if (shown == 0) throw platform::FormatError(path_ + ", header", "no displayed channel");
      channel_count_ = static_cast<int16_t>(shown);
      minutes = exchange_file_.GetDurationMinutes();
      break;
    }
    case kReaderRefSignal: {
      // Opened only for the IoError it raises on an unreadable file. A duration below one minute
      // is no error here and leaves the default of two channels.
      SampleFile probe(path_);
      minutes = GetRefDurationMinutes(path_);
      if (minutes >= 1) channel_count_ = static_cast<int16_t>(GetRefChannelCount(path_));
      break;
    }
    case kReaderCmp:
    case kReaderDat: {
      const SampleFile file(path_);
      decoder_.Index(file);
      minutes = decoder_.WholeMinutes();
      channel_count_ = static_cast<int16_t>(decoder_.ChannelCount());
      compressed_format_ = static_cast<int>(decoder_.GetFormat());
      break;
    }
    case kReaderNone:
      break;
  }
  mCurWholeMinutes = std::min(minutes, kMaxWholeMinutes);
}

void TRawECGData::CheckECGDecomp(std::ostream& report) {
  bool error = false;
  // The flag follows the text: whatever begins with "Error:" sets it, including lines that
  // CheckNew sends through this callback, and it decides the closing line of the report.
  auto line = [&](const std::string& text) {
    report << text;
    if (text.rfind("Error:", 0) == 0) error = true;
  };
  DropRunState();
  kept_.clear();
  if (beat_samples_) beat_samples_->Restart();
  mCurWholeMinutes = 0;
  compressed_format_ = 0;
  channel_count_ = 2;
  index_note_.clear();
  decoder_.Reset();
  int minutes = 0;
  try {
    switch (reader_kind_) {
      case kReaderTap:
      case kReaderRx3:
      case kReaderKzc: {
        // TryOpen turns a file that cannot be opened into a report line instead of an exception.
        const SampleFile file = SampleFile::TryOpen(path_);
        if (!file.IsOpen()) {
          line("Error: Opening file\n");
          break;
        }
        minutes = UncompressedMinutes(reader_kind_, file.Size());
        break;
      }
      case kReaderKhi:
        if (!exchange_file_.ReadHeader(path_)) {
          line("Error: Opening file\n");
          break;
        }
        channel_count_ = static_cast<int16_t>(std::min<uint32_t>(exchange_file_.display_count, kMaxChannels));
        minutes = exchange_file_.GetDurationMinutes();
        break;
      case kReaderRefSignal:
        minutes = GetRefDurationMinutes(path_);
        if (minutes < 1)
          line("Error: Opening file mCurWholeMinutes == 0\n");
        else
          channel_count_ = static_cast<int16_t>(GetRefChannelCount(path_));
        break;
      case kReaderCmp:
      case kReaderDat: {
        const SampleFile file = SampleFile::TryOpen(path_);
        if (!file.IsOpen()) {
          line("Error: Opening file\n");
          break;
        }
        uint16_t first = 0;
        if (!file.ReadWord(0, first)) {
          line("Error: Reading FileHead\n");
          break;
        }
        // The top bit of the first word tells the two compressed formats apart: 0x8001 goes to the
        // new-format check, 0x0001 is taken as the old format, which gets no scan here and so 0
        // minutes.
        if (first & 0x8000) {
          minutes = decoder_.CheckNew(file, line);
          channel_count_ = static_cast<int16_t>(decoder_.ChannelCount());
          compressed_format_ = static_cast<int>(decoder_.GetFormat());
        } else {
          line("Checking of old RAW File Format not supported\n");
          compressed_format_ = 1;
        }
        break;
      }
      case kReaderNone:
        break;
    }
  } catch (const platform::IoError& e) {
    line(std::string("Error: ") + e.what() + "\n");
    // The scan may have stopped half-way, so its partial index is dropped together with the minute
    // count.
    minutes = 0;
    decoder_.Reset();
  }
  mCurWholeMinutes = std::min(minutes, kMaxWholeMinutes);
  line(error ? "Error found in InitECGDecomp\n" : "No error found in InitECGDecomp\n");
}

void TRawECGData::Reopen() {
  // Emptied before the scan, so that even if the scan throws no minute of the old index counts as
  // cached.
  EmptyCache();
  InitECGDecomp();
}

CmpMarkerTarget TRawECGData::MarkerTarget() const {
  const document::ChannelSet& set = document::Context().g_AnalysisChannels;
  // The span views the context's own channel list rather than a copy. The clamp comes before the
  // cast because a negative count would turn into a huge size.
  return {sink_, std::span<const int>(set.channels.data(), static_cast<size_t>(std::clamp(set.count, 0, 2)))};
}

// A minute outside the recording is no error: its blocks are cleared and it is cached as zeros.
void TRawECGData::LoadMinute(int minute, bool report_markers) {
  const bool compressed = reader_kind_ == kReaderCmp || reader_kind_ == kReaderDat;
  const bool readable = minute >= 0 && minute < mCurWholeMinutes;
  // The compressed reader writes every sample of the file's channels: clearing them first would
  // only be written over.
  EmptyCache(compressed && readable ? decoder_.ChannelCount() : 0);
  // With a two-channel compressed file zero_from_ settles at 2, so block 2 stays known as 0 and
  // the next load has nothing to clear. The other readers mark all three blocks as written.
  if (readable) {
    // What the load is about to write is no longer known to be 0, even if it fails half-way.
    zero_from_ = compressed ? std::max(zero_from_, decoder_.ChannelCount()) : kMaxChannels;
    switch (reader_kind_) {
      case kReaderTap:
      case kReaderRx3:
      case kReaderKzc:
        LoadUncompressed(minute);
        break;
      case kReaderKhi:
        if (!exchange_file_.ReadBlock(path_, minute, cache_)) {
          // Samples of another width open, and every minute says why it shows nothing.
          if (std::string fault = exchange_file_.SampleWidthFault(); !fault.empty())
            throw platform::FormatError(path_ + ", minute " + std::to_string(minute), fault);
          throw platform::IoError(path_, "minute " + std::to_string(minute) + " cannot be read");
        }
        break;
      case kReaderRefSignal:
        if (!ReadRefSignalBlock(path_, minute, cache_))
          throw platform::IoError(path_, "minute " + std::to_string(minute) + " cannot be read");
        break;
      case kReaderCmp:
      case kReaderDat: {
        std::optional<SampleFile> local;
        try {
          decoder_.DecodeMinute(FileForLoad(local), minute, report_markers, cache_, MarkerTarget());
        } catch (...) {
          // The compressed channels were not cleared before decoding, so a failure can leave a mix
          // of this minute and an earlier one; clearing removes both.
          EmptyCache();
          throw;
        }
        break;
      }
      case kReaderNone:
        break;
    }
  }
  // Reached only when the load succeeded. Until then cached_minute_ is -1, so a failed minute is
  // never served from the cache.
  for (TECGBlock& block : cache_) block.minute = minute;
  cached_minute_ = minute;
  if (beat_samples_) beat_samples_->TakeMinute(minute, cache_, mCurWholeMinutes);
}

void TRawECGData::LoadUncompressed(int minute) {
  std::optional<SampleFile> local;
  const SampleFile& file = FileForLoad(local);
  int16_t* ch0 = cache_[0].samples.data();
  int16_t* ch1 = cache_[1].samples.data();
  // The TAP size serves RX3 as well: two channels of one byte and one channel of one word both
  // take 15000 bytes per minute.
  const uint64_t per_minute = reader_kind_ == kReaderKzc ? kKzcBytesPerMinute : kTapBytesPerMinute;
  raw_buffer_.resize(per_minute);
  // The last minute may be short. Only the samples actually read are converted; the rest stay 0
  // because LoadMinute cleared the blocks beforehand. 3000 bytes of RX3 give 1500 samples and 6000
  // zeros.
  const size_t got = file.ReadAt(per_minute * static_cast<uint64_t>(minute), raw_buffer_);
  const uint8_t* bytes = raw_buffer_.data();
  switch (reader_kind_) {
    case kReaderTap: {
      // Interleaved unsigned bytes, 4 store units per step around the mid value 128.
      const size_t samples = std::min<size_t>(got / 2, kSamplesPerMinute);
      for (size_t i = 0; i < samples; ++i) {
        // Byte 0 becomes -512, 128 becomes 0 and 255 becomes 508.
        ch0[i] = static_cast<int16_t>(bytes[2 * i] * 4 - 512);
        ch1[i] = static_cast<int16_t>(bytes[2 * i + 1] * 4 - 512);
      }
      break;
    }
    case kReaderRx3: {
      // One channel, shown in both.
      const size_t samples = std::min<size_t>(got / 2, kSamplesPerMinute);
      // Doubling can leave the 16-bit range, as 16384 gives 32768, hence Wrap16.
      for (size_t i = 0; i < samples; ++i) ch0[i] = ch1[i] = Wrap16(2 * platform::LoadLE16(bytes + 2 * i));
      break;
    }
    default: {
      // KZC, the one kind left of the three that LoadMinute sends here. A pair takes 4 bytes and
      // an incomplete one is dropped: 10 bytes give 2 samples per channel.
      const size_t samples = std::min<size_t>(got / 4, kSamplesPerMinute);
      for (size_t i = 0; i < samples; ++i) {
        ch0[i] = Int12(platform::LoadLE16(bytes + 4 * i));
        ch1[i] = Int12(platform::LoadLE16(bytes + 4 * i + 2));
      }
      break;
    }
  }
}

std::unique_ptr<TECGBlock> TRawECGData::GetChannelMinute(int channel, int minute) {
  auto block = std::make_unique<TECGBlock>(minute);
  ReadChannelMinute(channel, minute, *block);
  return block;
}

void TRawECGData::ReadChannelMinute(int channel, int minute, TECGBlock& block) {
  block.minute = minute;
  if (channel < 0 || channel >= kMaxChannels || minute < 0 || minute >= mCurWholeMinutes) {
    block.Clear();
    return;
  }
  // The cheapest source comes first: the cache, then the kept minutes, then the file. Only a
  // minute fresh from the file is added to the kept ones, and only once its load succeeded.
  if (minute != cached_minute_ && !RestoreKeptMinute(minute)) {
    try {
      LoadMinute(minute, false);
    } catch (...) {
      // A file that cannot be read shows nothing of what was read before.
      kept_.clear();
      throw;
    }
    KeepCachedMinute();
  }
  block.samples = cache_[channel].samples;
}

bool TRawECGData::RestoreKeptMinute(int minute) {
  // Beat samples are taken inside LoadMinute, so a minute restored from the list would be missed
  // by them.
  if (beat_samples_) return false;
  for (KeptMinute& kept : kept_) {
    if (kept.minute != minute) continue;
    cache_ = kept.blocks;
    cached_minute_ = minute;
    // The copied blocks may hold samples in every channel, so the next EmptyCache must not take
    // any of them as zero.
    zero_from_ = kMaxChannels;
    kept.used = ++kept_uses_;
    return true;
  }
  return false;
}

void TRawECGData::KeepCachedMinute() {
  KeptMinute* slot = nullptr;
  if (kept_.size() < kKeptMinutes) {
    slot = &kept_.emplace_back();
  } else {
    // The counter rises with every store and every restore, so the smallest value marks the slot
    // to give up. After minutes 0 to 31 are stored and minute 0 is restored, minute 32 replaces
    // minute 1. Reads answered by the cache itself do not count as a use.
    slot = &*std::min_element(kept_.begin(), kept_.end(),
                              [](const KeptMinute& a, const KeptMinute& b) { return a.used < b.used; });
  }
  slot->minute = cached_minute_;
  slot->used = ++kept_uses_;
  slot->blocks = cache_;
}

int TRawECGData::GetAnalysisMinute(TECGBlock& block, int lead, int minute, bool report_markers) {
  block.minute = minute;
  ReadAnalysisMinute(block.samples, lead, minute, report_markers);
  return 0;
}

void TRawECGData::ReadAnalysisMinute(std::span<int16_t, kSamplesPerMinute> samples, int lead, int minute,
                                     bool report_markers) {
  if (minute < 0 || minute >= mCurWholeMinutes) {
    std::fill(samples.begin(), samples.end(), int16_t{0});
    return;
  }
  // Markers are reported only when the minute is loaded; one already cached is served without
  // them. An analysis that needs them all therefore starts from an emptied cache, as Reopen leaves
  // it.
  if (minute != cached_minute_) LoadMinute(minute, report_markers);
  const document::ChannelSet& set = document::Context().g_AnalysisChannels;
  const int count = std::clamp(set.count, 0, 2);
  const bool in_set = lead >= 0 && lead < count;
  // With channels 2 and 0 in the set, leads 0 and 1 read blocks 2 and 0, and lead 2 reads block 2
  // again. An empty set also falls back to its first entry, which is why the range test follows.
  const int channel = set.channels[in_set ? lead : 0];
  if (channel < 0 || channel >= kMaxChannels) {
    std::fill(samples.begin(), samples.end(), int16_t{0});
    return;
  }
  const auto& source = cache_[channel].samples;
  if (!in_set && analyze_mode_ == 1) {
    // Negated in 32 bits, because the opposite of -32768 does not fit in 16.
    for (int i = 0; i < kSamplesPerMinute; ++i) samples[i] = Wrap16(-int32_t{source[i]});
  } else {
    std::copy(source.begin(), source.end(), samples.begin());
  }
}

// Relative to the cached minute, which the read itself moves: from minute 5, two calls give 4 and
// then 3. At minute 0 the result is zeros and the cached minute stays.
std::unique_ptr<TECGBlock> TRawECGData::GetPrevChannelMinute(int channel) {
  return GetChannelMinute(channel, cached_minute_ - 1);
}

std::unique_ptr<TECGBlock> TRawECGData::GetNextChannelMinute(int channel) {
  // After the cache was emptied cached_minute_ is -1, so this starts at minute 0.
  return GetChannelMinute(channel, cached_minute_ + 1);
}
