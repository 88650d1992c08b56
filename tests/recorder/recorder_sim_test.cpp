/*
 * Checks a simulated recorder against the workstation's own protocol code, so that the parsers
 * used here judge the bytes the simulator sends. Some tests run a PtyRecorder and talk to it
 * through Line over a real serial device, which brings in timing, pieces and timeouts. Others call
 * RecorderModel or Rx3Model directly, where Receive hands back the answer at once and streams are
 * fetched separately. Each test builds a SimConfig first, then sends command words in protocol
 * order: a word is echoed, and review and monitor streams start only after a further start byte.
 * The last tests cover the command-line options that fill the same configuration.
 */
#include "support/recorder_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "recorder/online_monitor.h"
#include "recorder/raw/raw_image.h"
#include "recorder/recorder_blocks.h"
#include "recorder/recorder_protocol.h"
#include "support/cmp_reference_decoder.h"
#include "support/recorder_sim_cli.h"

namespace {

using P = TRecorderProtocol;
using Bytes = std::vector<uint8_t>;
using recsim::PtyRecorder;
using recsim::RecorderModel;
using recsim::SimConfig;

Bytes BytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// The workstation's end of the line, as a link would drive it.
class Line {
 public:
  // A fatal assertion cannot be used in a constructor, so a failed open is recorded as a failure
  // and the test goes on to its exchanges.
  explicit Line(const PtyRecorder& sim) {
    EXPECT_TRUE(port_.Open(sim.DevicePath(), 115200)) << port_.Error();
  }

  Bytes Ask(std::string_view text, size_t expect, int timeout_ms = 3000) {
    return Ask(BytesOf(text), expect, timeout_ms);
  }
  Bytes Ask(const Bytes& bytes, size_t expect, int timeout_ms = 3000) {
    port_.Write(bytes);
    return Collect(expect, timeout_ms);
  }
  // Reads until expect bytes have come or the time is up, and trims the buffer to what arrived. A
  // short result is therefore how a test sees silence or a cut stream, and such a test waits out
  // the whole timeout; those cases pass a small one.
  Bytes Collect(size_t expect, int timeout_ms = 3000) {
    Bytes got(expect);
    got.resize(port_.Read(got, timeout_ms));
    return got;
  }
  void Send(std::string_view text) { port_.Write(text); }

 private:
  platform::SerialPort port_;
};

// Waits for the echo plus the answer. The echo is counted by command.text, not by the whole frame,
// because data sent after a word is not echoed for these commands.
TRecorderQueryReply Query(Line& line, const TRecorderCommand& command, size_t answer_size,
                          int timeout_ms = 3000) {
  return P::ParseQueryReply(command, line.Ask(command.Frame(), command.text.size() + answer_size, timeout_ms),
                            answer_size);
}

// Since 7 * 256 is a multiple of 256, the i * 7 part alone would repeat every 256 bytes; i >> 8
// shifts each such page by one, so a misplaced block shows up. With seed 3, bytes 0, 1 and 256 are
// 3, 10 and 4.
Bytes Pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return bytes;
}

TEST(RecorderSim, IdentAnswersOnlyOnTheSdCardRecorder) {
  struct Case {
    int kind;
    const char* version;
    bool answers;
    bool firmware120;
  };
  for (const Case& c : {Case{4, "V1.20", true, true}, Case{4, "V1.01", true, false},
                        Case{2, "V1.20", false, false}, Case{3, "V1.20", false, false}}) {
    SCOPED_TRACE(c.kind);
    SimConfig config = SimConfig::ForKind(c.kind);
    config.version = c.version;
    PtyRecorder sim(config);
    Line line(sim);
    // Silence can only be shown by letting the read time out, so the recorders that do not answer
    // get 200 ms instead of three seconds.
    const TRecorderQueryReply reply =
        Query(line, P::Word("Ident\r"), P::kIdentAnswerSize, c.answers ? 3000 : 200);
    if (!c.answers) {
      EXPECT_EQ(reply.result, P::kQueryNoData);
      continue;
    }
    ASSERT_EQ(reply.result, P::kQueryOk);
    const TRecorderIdent ident = P::ParseIdent(reply.answer);
    EXPECT_EQ(ident.type, "ZK-131");
    EXPECT_EQ(ident.version, c.version);
    EXPECT_EQ(ident.serial, config.serial);
    EXPECT_EQ(ident.HasFirmware120(), c.firmware120);
  }
}

TEST(RecorderSim, ReviewStreamCarriesHeadAndSampleData) {
  for (const int kind : {P::kKindZK130, P::kKindZK133}) {
    SCOPED_TRACE(kind);
    SimConfig config = SimConfig::ForKind(kind);
    config.ecg = Pattern(5000, 3);
    // Five bytes go in front of the head's marker, so the parser has to search for it;
    // marker_offset below must come out as 5.
    config.review_prefix = 5;
    PtyRecorder sim(config);
    Line line(sim);
    ASSERT_TRUE(P::IsConfirmed(P::Word("REV\r"), line.Ask("REV\r", 4)));
    uint32_t length = 0;
    {
      // The model is shared with the running simulator, so it is read under the lock. The inner
      // scope releases it before the next exchange on the line.
      const auto lock = sim.Lock();
      length = sim.Model().ReviewLength();
    }
    const Bytes stream = line.Ask(Bytes{P::kStartStream}, length);
    ASSERT_EQ(stream.size(), length);
    const TRecorderReviewHead head = P::ParseReviewHead(stream);
    EXPECT_EQ(head.kind, kind);
    EXPECT_EQ(head.data_length, length);
    EXPECT_EQ(head.marker_offset, 5u);
    EXPECT_EQ(head.record, config.review_record);
    // The read-out keeps the bytes from the head's end up to, not including, the last one.
    EXPECT_EQ(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(head.ecg_offset), stream.end() - 1),
              config.ecg);
    // "ExREV\r" ends the stream: nothing follows its echo.
    EXPECT_EQ(line.Ask("ExREV\r", 100, 200), BytesOf("ExREV\r"));
  }
}

TEST(RecorderSim, ProgrammedRecordComesBackInTheReviewHead) {
  RecorderModel model(SimConfig::ForKind(P::kKindZK130));
  TRecorderPatientRecord record;
  record.last_name = "Schmidt";
  record.first_name = "Anna";
  record.height = 175;
  record.start_time = 0.75;
  // The word has to come first: it makes the model take the next bytes as a patient record and not
  // as another command.
  EXPECT_EQ(model.Receive("PDat\r"), BytesOf("PDat\r"));
  // The two-channel family echoes the record too: that is how the programming sees it taken.
  const Bytes encoded = P::EncodePatientRecord(record);
  EXPECT_EQ(model.Receive(encoded), encoded);
  model.Receive("REV\r");
  // The stream is not part of what Receive returns; it is queued in the model and fetched by
  // DrainStream below.
  model.Receive(Bytes{P::kStartStream});
  EXPECT_EQ(P::ParseReviewHead(model.DrainStream()).record, record);
  // Words are logged without their carriage return. The start byte counts as a word of its own,
  // while the record's bytes do not appear.
  EXPECT_EQ(model.CommandWords(), (std::vector<std::string>{"PDat", "REV", "\x15"}));
}

TEST(RecorderSim, SdCardReadOutGivesBlocksEcgAndVoiceExactly) {
  // The block, length and voice checks below compare with this configuration, so the simulator
  // must send its contents unchanged.
  SimConfig config = SimConfig::WithSyntheticEcg(P::kKindZK131, 2, 7, 3000);
  PtyRecorder sim(config);
  Line line(sim);

  TRecorderQueryReply reply = Query(line, P::Word("GetPatDat\r"), P::kDataBlockSize);
  ASSERT_EQ(reply.result, P::kQueryOk);
  EXPECT_EQ(reply.answer, Bytes(config.patient_block.begin(), config.patient_block.end()));
  reply = Query(line, P::Word("GetFileVers\r"), P::kLengthAnswerSize);
  ASSERT_EQ(reply.result, P::kQueryOk);
  EXPECT_EQ(P::ParseLength(reply.answer), 2u);
  reply = Query(line, P::GetFlexBlk(1), P::kDataBlockSize);
  ASSERT_EQ(reply.result, P::kQueryOk);
  EXPECT_EQ(TRecorderBlocks::UnpackAddressBlock(2, reply.answer).station, "K12");
  reply = Query(line, P::Word("GetVoicLen\r"), P::kLengthAnswerSize);
  ASSERT_EQ(reply.result, P::kQueryOk);
  // The voice goes out as the recorder keeps it: the 20-byte head, then the samples.
  const Bytes voice_file = config.VoiceFileBytes();
  ASSERT_EQ(voice_file.size(), 20 + config.voice.size());
  EXPECT_EQ(P::ParseLength(reply.answer), voice_file.size());
  reply = Query(line, P::Word("GetECGlen\r"), P::kLengthAnswerSize);
  ASSERT_EQ(reply.result, P::kQueryOk);
  ASSERT_EQ(P::ParseLength(reply.answer), config.ecg.size());

  // The echo of "GetECGDat\r" is 10 bytes long and comes directly before the data, hence the 10 in
  // the size and in the offset below.
  Bytes got = line.Ask("GetECGDat\r", 10 + config.ecg.size(), 10000);
  ASSERT_TRUE(P::IsConfirmed(P::Word("GetECGDat\r"), got));
  EXPECT_EQ(Bytes(got.begin() + 10, got.end()), config.ecg);
  // The stop's echo is deliberately left unread, so it stands in front of the next answer: 9 bytes
  // for "StopSend\r" and 12 for "GetVoiceDat\r" put the voice at offset 21.
  line.Send("StopSend\r");
  got = line.Ask("GetVoiceDat\r", 9 + 12 + voice_file.size());
  // The stop's echo, the voice command's echo, then the voice.
  EXPECT_EQ(Bytes(got.begin() + 21, got.end()), voice_file);
  EXPECT_EQ(recorder::TRawVoiceHeader::Unpack(std::span(voice_file).first<recorder::kRawVoiceHeaderSize>())
                .VoicNSample,
            config.voice.size());
  EXPECT_EQ(Bytes(voice_file.begin() + 20, voice_file.end()), config.voice);
  EXPECT_EQ(sim.CommandWords(),
            (std::vector<std::string>{"GetPatDat", "GetFileVers", "GetFlexBlk", "GetVoicLen", "GetECGlen",
                                      "GetECGDat", "StopSend", "GetVoiceDat"}));
}

TEST(RecorderSim, SettersAreStoredOnlyWhereTheFirmwareTakesThem) {
  for (const char* version : {"V1.20", "V1.10"}) {
    SCOPED_TRACE(version);
    SimConfig config = SimConfig::ForKind(P::kKindZK131);
    config.version = version;
    // Of the four setters below, the patient block is stored by both versions; the flexible block,
    // the file version and the recording length only by V1.20.
    const bool takes = std::string(version) == "V1.20";
    RecorderModel model(config);
    const Bytes block = Pattern(P::kDataBlockSize, 1);
    const Bytes address = Pattern(P::kDataBlockSize, 9);
    for (const TRecorderCommand& command : {P::WithData("SetPatDat\r", block), P::SetFlexBlk(1, address),
                                            P::SetFileVers(7), P::SetRecLen(48)}) {
      // Data and word arrive in pieces, as over a slow line.
      const Bytes frame = command.Frame();
      // The cut after three bytes falls inside the command word, so the model must keep the
      // unfinished word between calls. The echo may be split over both calls too, which is why the
      // pieces are joined before the comparison.
      Bytes echo = model.Receive(std::span(frame).first(3));
      const Bytes rest = model.Receive(std::span(frame).subspan(3));
      echo.insert(echo.end(), rest.begin(), rest.end());
      // The echo is the command text without the data block, and it comes even from the version
      // that then ignores the setting.
      EXPECT_EQ(echo, command.text);
    }
    EXPECT_EQ(Bytes(model.PatientBlock().begin(), model.PatientBlock().end()), block);
    const auto flex = model.FlexBlock(1);
    ASSERT_TRUE(flex.has_value());
    // Comparing the equality with takes checks both directions: the new version must hold the sent
    // block, and the old one must not.
    EXPECT_EQ(Bytes(flex->begin(), flex->end()) == address, takes);
    // An ignored SetFileVers leaves the configured default of 2, and an ignored SetRecLen leaves
    // no value at all.
    EXPECT_EQ(model.FileVersion(), takes ? 7u : 2u);
    EXPECT_EQ(model.RecLenHours(), takes ? std::optional<int>(48) : std::nullopt);
    // An old recorder ignores the flexible block query; a new one answers the stored block.
    const Bytes answer = model.Receive(P::GetFlexBlk(1).Frame());
    // Twelve bytes are the echo alone, one more than the eleven of "GetFlexBlk\r"; the new version
    // adds the stored block behind it.
    EXPECT_EQ(answer.size(), takes ? 12 + P::kDataBlockSize : 12u);
  }
}

TEST(RecorderSim, BareFlexBlockQueryIsTakenAsBlockZero) {
  RecorderModel model(SimConfig::ForKind(P::kKindZK131));
  // A following word is not the block number.
  Bytes out = model.Receive("GetFlexBlk\rReset\r");
  EXPECT_EQ(P::ParseQueryReply(P::GetFlexBlk(0), out, P::kDataBlockSize).answer[0], 0);
  // With nothing behind the word the model cannot yet tell whether a number will follow, so it
  // holds its answer back until Idle reports that the line has gone quiet.
  EXPECT_TRUE(model.Receive("GetFlexBlk\r").empty());
  out = model.Idle();
  EXPECT_EQ(P::ParseQueryReply(P::GetFlexBlk(0), out, P::kDataBlockSize).result, P::kQueryOk);
  // The log keeps what was received: block zero was assumed, so no data is recorded for the
  // command.
  EXPECT_EQ(model.Commands()[0].data, Bytes{});
}

TEST(RecorderSim, FaultsShowOnTheLine) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; each
    // one sets a single fault on a fresh configuration.
    void (*set)(SimConfig&);
    const char* command;
    size_t answer_size;
    int result;
  };
  // A wrong echo is reported differently from missing data, while a short answer and full silence
  // give the same result. The second and last rows show that a fault can be tied to one word: a
  // bad echo for MMCStat leaves BATStat in order.
  const Case cases[] = {
      {"bad echo of one word", [](SimConfig& c) { c.faults.bad_echo = "BATStat\r"; }, "BATStat\r", 2,
       P::kQueryConfirmError},
      {"bad echo elsewhere", [](SimConfig& c) { c.faults.bad_echo = "MMCStat"; }, "BATStat\r", 2,
       P::kQueryOk},
      {"bad echo of all", [](SimConfig& c) { c.faults.bad_echo = "*"; }, "MMCSize\r", 2,
       P::kQueryConfirmError},
      {"short answer", [](SimConfig& c) { c.faults.short_answer = "GetRecDat"; }, "GetRecDat\r", 512,
       P::kQueryNoData},
      {"silent", [](SimConfig& c) { c.faults.silent = true; }, "GetECGlen\r", 4, P::kQueryNoData},
      {"silent to Ident only", [](SimConfig& c) { c.faults.silent_word = "Ident"; }, "Ident\r", 25,
       P::kQueryNoData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimConfig config = SimConfig::ForKind(P::kKindZK131);
    c.set(config);
    PtyRecorder sim(config);
    Line line(sim);
    const TRecorderCommand command = P::Word(c.command);
    EXPECT_EQ(P::ParseQueryReply(command, line.Ask(command.Frame(), command.text.size() + c.answer_size, 300),
                                 c.answer_size)
                  .result,
              c.result);
  }
}

TEST(RecorderSim, StreamFaultsCutOrBlankTheData) {
  SimConfig config = SimConfig::ForKind(P::kKindZK131);
  config.ecg = Pattern(4000, 5);
  // The cut counts data bytes only. The 10-byte echo comes on top, which gives the 410 bytes
  // expected below.
  config.faults.cut_stream_after = 400;
  config.faults.ff_start = true;
  PtyRecorder sim(config);
  Line line(sim);
  const Bytes got = line.Ask("GetECGDat\r", 10 + config.ecg.size(), 300);
  ASSERT_EQ(got.size(), 410u);
  // The first 32 data bytes, at offsets 10 to 41, are overwritten and not inserted: the data goes
  // on with ecg byte 32, and the blanked bytes count towards the 400.
  EXPECT_EQ(Bytes(got.begin() + 10, got.begin() + 42), Bytes(32, 0xFF));
  EXPECT_EQ(Bytes(got.begin() + 42, got.end()), Bytes(config.ecg.begin() + 32, config.ecg.begin() + 400));
}

TEST(RecorderSim, MonitorFramesCarryTheSamples) {
  for (const int kind : {P::kKindZK130, P::kKindZK131}) {
    SCOPED_TRACE(kind);
    SimConfig config = SimConfig::ForKind(kind);
    const int channels = config.ChannelCount();
    // Each channel has four samples that repeat, among them -2048 and 2047, the ends of the range
    // used here. Different values per channel reveal swapped channels.
    config.monitor = {{100, -2048, 2047, 0}, {-5, 7, 1000, -1000}, {1, 2, 3, 4}};
    // The table is cut to the number of channels of this kind, so that its rows and the frame
    // layout agree.
    config.monitor.resize(static_cast<size_t>(channels));
    config.monitor_marker_period = 3;
    RecorderModel model(config);
    model.Receive("MON\r");
    model.Receive(Bytes{P::kStartStream});
    // Each sample takes two bytes and a frame holds one sample per channel, so this is exactly
    // eight frames: two rounds of the four samples.
    const Bytes frames = model.NextStreamBytes(8 * 2 * channels);
    ASSERT_EQ(frames.size(), 16u * channels);
    for (size_t f = 0; f < 8; ++f) {
      const uint8_t* frame = &frames[f * 2 * channels];
      EXPECT_TRUE(P::IsFrameStart(frame[0]));
      // Bit 0x40 of a frame's first byte carries the marker. With a period of 3 it is set in
      // frames 0, 3 and 6.
      EXPECT_EQ((frame[0] & 0x40) != 0, f % 3 == 0);
      for (int c = 0; c < channels; ++c) {
        if (c > 0) {
          // Only the first byte of a frame may look like a start; otherwise a reader joining in
          // the middle of the stream could not find the frame boundary.
          EXPECT_FALSE(P::IsFrameStart(frame[2 * c]));
        }
        EXPECT_EQ(P::DecodeMonitorSample(frame[2 * c], frame[2 * c + 1]),
                  config.monitor[static_cast<size_t>(c)][f % 4]);
      }
    }
    model.Receive("ExMON\r");
    EXPECT_TRUE(model.NextStreamBytes(100).empty());
  }
}

TEST(RecorderSim, MonitorOverThePtyIsPacedByTheClock) {
  PtyRecorder sim(SimConfig::ForKind(P::kKindZK130));
  Line line(sim);
  line.Send("MON\r");
  line.Send("\x15");
  // 125 frames a second: the 25th frame comes 192 ms after the first however fast the machine,
  // and a busy one only makes it later. The bound leaves a few milliseconds for the clock's steps.
  const auto start = std::chrono::steady_clock::now();
  // A frame is four bytes here, two channels of two bytes. The long timeout keeps a slow machine
  // from failing the test, as only the lower bound on the time matters.
  const Bytes got = line.Collect(4 * 25, 20000);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(got.size(), 4u * 25) << "the monitor does not stream";
  EXPECT_GE(took, std::chrono::milliseconds(180)) << "the frames came faster than the clock";
}

TEST(RecorderSim, ProgrammingStatusAnswers) {
  SimConfig config = SimConfig::ForKind(P::kKindZK131);
  config.card_status = 4;
  config.format_status_polls = 2;
  config.rec_stat_idle_polls = 1;
  RecorderModel model(config);
  // Sends a word and decodes its status. The lambda holds model by reference, so it also asks the
  // models assigned to that variable further down. A clock of -1 means that no time is given.
  auto status = [&](std::string_view word, int64_t clock_ms = -1) {
    const TRecorderCommand command = P::Word(word);
    return P::ParseStatus(
        P::ParseQueryReply(command, model.Receive(command.Frame(), clock_ms), P::kStatusAnswerSize).answer);
  };
  EXPECT_EQ(status("MMCStat\r"), 4);
  model.Receive("MMCFormat\r");
  // The format gives status 6 for the two configured polls and then 1, in place of the 4 the card
  // started with. Each query counts as a poll, so the order of these lines matters.
  EXPECT_EQ(status("MMCStat\r"), 6);
  EXPECT_EQ(status("MMCStat\r"), 6);
  EXPECT_EQ(status("MMCStat\r"), 1);
  EXPECT_EQ(status("BATStat\r"), 40);
  EXPECT_EQ(status("MMCSize\r"), 1024);
  EXPECT_EQ(status("RECStat\r"), 0);
  model.Receive("PMOn\r");
  model.Receive("REC\r");
  // One idle poll is configured, so the first query after REC still says 0 and the second says 1.
  // The query made before REC does not use it up.
  EXPECT_EQ(status("RECStat\r"), 0);
  EXPECT_EQ(status("RECStat\r"), 1);
  EXPECT_TRUE(model.Recording());
  EXPECT_EQ(model.PacemakerDetection(), true);
  EXPECT_EQ(model.FormatCount(), 1);

  config.faults.rec_stat_stuck = true;
  RecorderModel stuck(config);
  stuck.Receive("REC\r");
  model = std::move(stuck);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(status("RECStat\r"), 0);

  // Idle for a time of its clock, however often it is asked; without a clock it never starts.
  SimConfig slow = SimConfig::ForKind(P::kKindZK131);
  slow.rec_stat_idle_ms = 500;
  model = RecorderModel(slow);
  model.Receive("REC\r", 1000);
  EXPECT_EQ(status("RECStat\r"), 0);
  // Recording was ordered at 1000 with 500 ms of idling, so 1499 is the last idle moment and 1500
  // the first one recording.
  EXPECT_EQ(status("RECStat\r", 1499), 0);
  EXPECT_EQ(status("RECStat\r", 1500), 1);
  EXPECT_EQ(model.Commands().front().clock_ms, 1000);
  EXPECT_EQ(model.Commands().back().clock_ms, 1500);
}

// Drives the model as the workstation's block transfer does; returns the raw file it would write.
Bytes Rx3Transfer(recsim::Rx3Model& model, int* naks_for_checksum) {
  Bytes part_a, part_b;
  Bytes* storing = nullptr;
  int group_type = -1;
  int last_number = -1;
  Bytes pending = model.Receive(Bytes{recsim::Rx3Model::kNak});
  // The bound turns a model that never sends its closing group into a failed comparison instead of
  // an endless loop.
  for (int guard = 0; guard < 10000; ++guard) {
    if (pending.size() == 1 && pending[0] == recsim::Rx3Model::kEot) {
      if (group_type == 0) storing = &part_a;
      if (group_type == 0x71) {
        // While part A was being stored, the 0x71 group itself went there as well. That does no
        // harm, since the length in the part's head cuts it off again.
        part_b.clear();
        storing = &part_b;
      }
      if (group_type == 0xFF) break;
      group_type = -1;
      pending = model.Receive(Bytes{recsim::Rx3Model::kNak});
      continue;
    }
    EXPECT_EQ(pending.size(), recsim::Rx3Model::kBlockSize);
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < pending.size(); ++i) sum += pending[i];
    // The last byte is the sum of all the others, modulo 256. A NAK asks for the same block again,
    // and nothing is stored before the sum fits.
    if (static_cast<uint8_t>(sum) != pending.back()) {
      ++*naks_for_checksum;
      pending = model.Receive(Bytes{recsim::Rx3Model::kNak});
      continue;
    }
    // A block with the number of the one before is acknowledged but not stored twice. The number
    // is kept across group ends, so a group's first block must differ in number from the last
    // block of the group before.
    if (pending[1] != last_number) {
      // The type is the second data byte of a group's first block; data starts at byte 3, and 128
      // bytes of it are taken from each block.
      if (group_type < 0) group_type = pending[4];
      if (storing) storing->insert(storing->end(), pending.begin() + 3, pending.begin() + 131);
      last_number = pending[1];
    }
    pending = model.Receive(Bytes{recsim::Rx3Model::kAck});
  }
  auto data = [](const Bytes& part) {
    if (part.size() < 4) return Bytes{};
    // The length is big-endian in bytes 2 and 3 of the part, so 03 E8 means 1000. Blocks are
    // stored whole: 1000 bytes and the 4-byte head fill 1004 of the 1024 bytes in eight blocks,
    // and the length drops the rest.
    const size_t length = (size_t{part[2]} << 8) | part[3];
    return Bytes(part.begin() + 4, part.begin() + 4 + static_cast<std::ptrdiff_t>(length));
  };
  Bytes raw = data(part_a);
  const Bytes b = data(part_b);
  raw.insert(raw.end(), b.begin(), b.end());
  return raw;
}

TEST(RecorderSim, Rx3BlocksCarryBothParts) {
  recsim::Rx3Config config;
  config.part_a = Pattern(1000, 1);
  config.part_b = Pattern(300, 2);
  // Exactly one block is spoiled, so the transfer must count one NAK and still deliver the whole
  // file, which requires a good copy on the repeat.
  config.bad_checksum_block = 3;
  recsim::Rx3Model model(config);
  int naks = 0;
  EXPECT_EQ(Rx3Transfer(model, &naks), model.ExpectedRawFile());
  EXPECT_EQ(naks, 1);
  EXPECT_TRUE(model.Finished());

  // Over the line: the speed text is taken, a wake-up gets the first block.
  PtyRecorder sim(config);
  Line line(sim);
  line.Send("S9600\r");
  const Bytes block = line.Ask(Bytes{recsim::Rx3Model::kNak}, recsim::Rx3Model::kBlockSize);
  ASSERT_EQ(block.size(), recsim::Rx3Model::kBlockSize);
  EXPECT_EQ(block[4], 0x00);
  // The opening block announces the length of part A, high byte first, in bytes 15 and 16.
  EXPECT_EQ((block[15] << 8) | block[16], 1000);
  const auto lock = sim.Lock();
  EXPECT_EQ(sim.Rx3().SpeedCommands(), std::vector<std::string>{"S9600"});
}

TEST(RecorderSim, CardImageIsAValidRawImage) {
  const SimConfig config = SimConfig::WithSyntheticEcg(P::kKindZK131, 1, 3, 500);
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "recorder_sim_card.RAW";
  recsim::WriteCardImage(config, path);
  // The file is read back with the recorder library's own reader, so the written layout has to
  // match what that reader expects.
  const recorder::TRawImage image = recorder::ReadRawImage(path);
  EXPECT_EQ(image.patient_block, Bytes(config.patient_block.begin(), config.patient_block.end()));
  EXPECT_EQ(image.header.RawEcgBlockSize, config.ecg.size());
  EXPECT_EQ(image.voice_header.VoicNSample, config.voice.size());
  const auto address = image.AddressBlock(config.version);
  ASSERT_TRUE(address.has_value());
  EXPECT_EQ(TRecorderBlocks::UnpackAddressBlock(2, *address).fon, "0123 456789");
  std::filesystem::remove(path);
}

TEST(RecorderSim, LargeStreamsArriveWholeThrottledAndStoppable) {
  SimConfig config = SimConfig::ForKind(P::kKindZK131);
  config.ecg = Pattern(1 << 20, 11);
  {
    // The inner scope shuts down the first simulator and its line before the throttled one is
    // started.
    PtyRecorder sim(config);
    Line line(sim);
    const Bytes got = line.Ask("GetECGDat\r", 10 + config.ecg.size(), 20000);
    ASSERT_EQ(got.size(), 10 + config.ecg.size());
    EXPECT_TRUE(std::equal(config.ecg.begin(), config.ecg.end(), got.begin() + 10));
  }
  config.throttle_bytes_per_second = 100000;
  PtyRecorder sim(config);
  Line line(sim);
  const auto start = std::chrono::steady_clock::now();
  // 30000 bytes at 100000 a second take about 300 ms; the bound of 200 leaves room for data sent
  // in bursts.
  EXPECT_EQ(line.Ask("GetECGDat\r", 10 + 30000).size(), 10u + 30000);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  // After the stop only what was already under way may follow, then the stop's echo.
  line.Send("StopSend\r");
  // More than a million bytes are still unsent, so fewer than 40000 arriving shows that the stop
  // took effect and did not merely wait for the end of the stream.
  const Bytes rest = line.Collect(config.ecg.size(), 300);
  EXPECT_LT(rest.size(), 40000u);
  EXPECT_TRUE(P::IsConfirmed(P::Word("StopSend\r"), rest));
}

TEST(RecorderSimCli, OptionsBecomeTheConfiguration) {
  std::string image;
  const SimConfig config = recsim::ParseRecorderSimOptions(
      {"recorder-sim", "--kind", "3", "--minutes", "1", "--version", "V1.01", "--throttle", "5000",
       "--bad-echo", "REV", "--cut-after", "100", "--unformatted", "--flat-battery", "--rec-stat-stuck",
       "--card-image", "x.RAW"},
      &image);
  EXPECT_EQ(config.kind, 3);
  EXPECT_EQ(config.TypeText(), "ZK-133");
  EXPECT_FALSE(config.ecg.empty());
  EXPECT_EQ(config.version, "V1.01");
  EXPECT_EQ(config.throttle_bytes_per_second, 5000);
  EXPECT_EQ(config.faults.bad_echo, "REV");
  EXPECT_EQ(config.faults.cut_stream_after, 100);
  // The switches without a value are translated into plain settings: --unformatted becomes card
  // status 4 and --flat-battery becomes zero battery hours.
  EXPECT_EQ(config.card_status, 4);
  EXPECT_EQ(config.battery_hours, 0);
  EXPECT_TRUE(config.faults.rec_stat_stuck);
  EXPECT_EQ(image, "x.RAW");

  // voice takes the samples alone; the recorder's head goes in front of them when they are sent.
  const std::filesystem::path voice = std::filesystem::path(::testing::TempDir()) / "recorder_sim_voice.bin";
  const Bytes samples = {128, 130, 127, 129, 128};
  {
    std::ofstream file(voice, std::ios::binary);
    file.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
  }
  const SimConfig with_voice =
      recsim::ParseRecorderSimOptions({"recorder-sim", "--minutes", "1", "--voice", voice.string()}, nullptr);
  std::filesystem::remove(voice);
  EXPECT_EQ(with_voice.voice, samples);
  const Bytes sent = with_voice.VoiceFileBytes();
  ASSERT_EQ(sent.size(), 20 + samples.size());
  EXPECT_EQ(
      recorder::TRawVoiceHeader::Unpack(std::span(sent).first<recorder::kRawVoiceHeaderSize>()).VoicNSample,
      samples.size());
  EXPECT_NE(recsim::RecorderSimUsage().find("20-byte head"), std::string::npos);

  // A kind out of range, an option lacking its value and an unknown option all end with exit code
  // 2. The callback returns false so that a wrongly accepted line would stop serving instead of
  // hanging the test.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"recorder-sim", "--kind", "5"}, {"recorder-sim", "--throttle"}, {"recorder-sim", "--what"}}) {
    std::ostringstream out, err;
    EXPECT_EQ(recsim::RunRecorderSimCli(bad, out, err, [] { return false; }), 2) << bad.back();
  }
  std::ostringstream out, err;
  // The options are valid here but the file cannot be read, which gives exit code 1 and not 2.
  EXPECT_EQ(recsim::RunRecorderSimCli({"recorder-sim", "--cmp", "/nonexistent/x.CMP"}, out, err,
                                      [] { return false; }),
            1);
}

TEST(RecorderSimCli, LiveEcgStandsLikeTheReadOut) {
  for (const int kind : {P::kKindZK130, P::kKindZK133, P::kKindZK131}) {
    SCOPED_TRACE(kind);
    const SimConfig config = recsim::ParseRecorderSimOptions(
        {"recorder-sim", "--kind", std::to_string(kind), "--minutes", "1"}, nullptr);
    const testsupport::ReferenceDecoding readout = testsupport::DecodeCmpReference(config.ecg);
    const int channels = config.ChannelCount();
    ASSERT_GE(static_cast<int>(readout.samples.size()), channels);

    RecorderModel model(config);
    model.Receive("MON\r");
    model.Receive(Bytes{P::kStartStream});
    TOnlineMonitorRing ring;
    // The ring receives raw bytes for 400 frames and may decode fewer of them, so the comparison
    // runs only over the count that Decode returns.
    ring.Append(model.NextStreamBytes(static_cast<size_t>(400 * 2 * channels)));
    std::array<TOnlineMonitorRing::Channel, TOnlineMonitorRing::kMaxChannels> stored{};
    const int frames = ring.Decode(channels, stored);
    ASSERT_GT(frames, 300);
    for (int c = 0; c < channels; ++c) {
      SCOPED_TRACE(c);
      // The sweep draws a larger stored value lower; the strips of the read-out draw it higher.
      int disagreements = 0;
      int16_t peak = 0;
      for (int f = 0; f < frames; ++f) {
        const int16_t sample = readout.samples[static_cast<size_t>(c)][static_cast<size_t>(f)];
        // The live value is the read-out sample limited to -2048 to 2047 with its sign turned, so
        // a sample of 300 must be stored as -300. Frame f is compared with sample f, so both must
        // also start at the same point.
        if (-stored[static_cast<size_t>(c)][static_cast<size_t>(f)] != std::clamp<int>(sample, -2048, 2047))
          ++disagreements;
        if (std::abs(sample) > std::abs(peak)) peak = sample;
      }
      EXPECT_EQ(disagreements, 0);
      EXPECT_GT(std::abs(peak), 100);  // a beat within the frames, not a flat line
    }
  }
}

TEST(RecorderSimCli, ServesUntilToldToStop) {
  std::ostringstream out, err;
  int polls = 0;
  EXPECT_EQ(recsim::RunRecorderSimCli({"recorder-sim", "--kind", "2", "--minutes", "1"}, out, err,
                                      [&] { return ++polls < 3; }),
            0);
  EXPECT_TRUE(out.str().starts_with("/dev/")) << out.str();
}

}  // namespace
