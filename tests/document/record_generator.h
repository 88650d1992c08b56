/*
 * Builds random test data from a single seeded generator: plain values first, then lists made of
 * them, then whole patient and recording records. Every draw advances the same generator, so a
 * result depends on the seed and on all calls made before it. Adding, removing or reordering a
 * draw therefore changes everything drawn afterwards for the same seed. The standard leaves the
 * distributions' algorithms to the library, so the same seed can give other values with another
 * standard library.
 */
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "document/document_context.h"
#include "document/event_list.h"
#include "document/patient_data.h"
#include "document/pm_template_list.h"
#include "document/qrs_list.h"
#include "document/recording_data.h"
#include "document/st_details.h"
#include "document/st_values.h"
#include "document/template_list.h"
#include "platform/clock.h"

// Seeded random records and lists for round trips. Texts use characters that cp1252 holds, so they
// survive the file's single-byte encoding; doubles are finite.
class RecordGenerator {
 public:
  explicit RecordGenerator(uint32_t seed) : rng_(seed) {}

  // Both ends are included, and lo must not be greater than hi.
  int32_t Int(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng_); }
  // Takes the generator's 32 bits as they are, so negative numbers and the extremes of the type
  // are possible.
  int32_t AnyInt() { return static_cast<int32_t>(rng_()); }
  // Int gives 0 to 99, so 3 is true for 0, 1 and 2; 0 is never true and 100 always is.
  bool Chance(int percent) { return Int(0, 99) < percent; }
  double Double() {
    // One value in ten is a small whole number, zero included, which the wide range below would
    // hardly ever give.
    if (Chance(10)) return Int(-5, 5);
    return std::uniform_real_distribution<double>(-1e6, 1e6)(rng_);
  }
  platform::OleDateTime Date() {
    // The braces fix the order of the two draws from left to right, which the arguments of an
    // ordinary call would not.
    return {Int(0, 2), std::uniform_real_distribution<double>(-1000, 60000)(rng_)};
  }

  std::string Text() {
    // The escaped pieces are UTF-8 for a-umlaut, e-acute and the euro sign, each a single byte in
    // cp1252. The index below runs from 0 to 9 and has to match the ten entries.
    static const char* const kPieces[] = {"a", "Z", " ", "0", "\r\n", "\xC3\xA4", "\xC3\xA9", "\xE2\x82\xAC",
                                          "-", "."};
    // Counts pieces, not bytes: a line break adds two bytes and the euro sign three. About one
    // text in twenty is long, with 250 to 400 pieces.
    const int length = Chance(5) ? Int(250, 400) : Int(0, 20);
    std::string text;
    for (int i = 0; i < length; ++i) text += kPieces[Int(0, 9)];
    return text;
  }

  // The capacity must not exceed the size of the channels array. Channel numbers run from 0 to 2
  // and may repeat; entries past the count stay zero.
  document::ChannelSet Channels(int capacity) {
    document::ChannelSet set{capacity, 0, {}};
    set.count = Int(0, capacity);
    for (int i = 0; i < set.count; ++i) set.channels[static_cast<size_t>(i)] = Int(0, 2);
    return set;
  }

  TQRSList Beats(int max_size) {
    TQRSList list;
    const int size = Int(0, max_size);
    int32_t position = Int(0, 1000);
    for (int i = 0; i < size; ++i) {
      // Positions never decrease, but a step of 0 can put two beats at the same position.
      position += Int(0, 300);
      // One draw per statement: the order of a call's arguments is the compiler's choice, and the
      // committed seeds were drawn last argument first.
      const uint8_t prior = Prior();
      const auto beat_class = static_cast<uint8_t>(Int(0, 39));
      list.Append(TQRSComplex(position, beat_class, prior));
    }
    return list;
  }

  TEventList Events(int max_size) {
    TEventList list;
    const int size = Int(0, max_size);
    int32_t start = Int(0, 1000);
    for (int i = 0; i < size; ++i) {
      // Starts never decrease, yet events may overlap: a length can reach 10000 while the next
      // start is at most 3000 later. A length of 0 gives an event that ends where it starts.
      start += Int(0, 3000);
      const auto event_class = static_cast<uint8_t>(Int(0, 39));
      const int32_t length = Int(0, 10000);
      TEvent event(start, start + length, event_class);
      event.SetPriorClass(Prior());
      list.Append(event);
    }
    return list;
  }

  TTemplateList Templates(int max_size) {
    TTemplateList list;
    const int size = Int(0, max_size);
    for (int i = 0; i < size; ++i) list.Append(AnyInt());
    return list;
  }

  TSTValues Values(int max_size) {
    TSTValues list;
    const int size = Int(0, max_size);
    for (int i = 0; i < size; ++i) list.Add(Double());
    return list;
  }

  TSTDetails Details(int max_size) {
    TSTDetails list;
    const int size = Int(0, max_size);
    for (int i = 0; i < size; ++i) {
      TSTDetail detail;
      // Braces again keep the four draws in order, integers before doubles.
      for (TSTPoint& point : detail.points) point = {AnyInt(), AnyInt(), Double(), Double()};
      list.Add(detail);
    }
    return list;
  }

  TPMTemplateList Spikes(int max_size) {
    TPMTemplateList list;
    const int size = Int(0, max_size);
    for (int i = 0; i < size; ++i) list.Append(TPMTemplate(AnyInt()));
    return list;
  }

  // The order of the assignments is the order of the draws. Coded fields such as sex take any
  // 32-bit value, so a record is fit for round trips but need not make sense as a patient.
  TPatientData Patient(const platform::Clock& clock) {
    TPatientData p(clock);
    p.first_name = Text();
    p.surname = Text();
    p.patient_id = Text();
    p.address = Text();
    p.telephone = Text();
    p.birth_date = Date();
    p.sex = AnyInt();
    p.height = Double();
    p.weight = Double();
    p.pacemaker = AnyInt();
    p.referring_address = Text();
    p.referred_to_address = Text();
    p.insurance_address = Text();
    for (int32_t& value : p.letter_switches) value = AnyInt();
    p.further_text = Text();
    p.station = Text();
    return p;
  }

  // Every field random; template and pacemaker lists sparse so that a record stays small.
  TRecordingData Recording(const platform::Clock& clock) {
    TRecordingData r(clock);
    r.start_date = Date();
    r.start_time = Date();
    r.programmed_length = AnyInt();
    r.pacemaker_recording = AnyInt();
    r.identity_text = Text();
    r.analysing_program = Text();
    for (int32_t& v : r.fd_day_switches) v = AnyInt();
    for (auto& day : r.fd_half_hours)
      for (int32_t& v : day) v = AnyInt();
    r.analysis_engine = Text();
    r.analysis_time = Date();
    // Gathers fields of the same type to fill them in one loop; their order in this list is part
    // of the draw sequence.
    for (int32_t* v : {&r.tachycardia_threshold, &r.sves_prematurity, &r.pause_threshold,
                       &r.bradycardia_threshold, &r.arrhythmia_deviation, &r.arrhythmia_min_duration,
                       &r.sves_analysis_on, &r.arrhythmia_analysis_on, &r.st_interval, &r.reserved_st_a,
                       &r.reserved_st_b, &r.st_point_distance, &r.st_results_current, &r.hrv_window_value})
      *v = AnyInt();
    for (int c = 0; c < TRecordingData::kStChannels; ++c) {
      r.st_levels[c] = Values(30);
      r.st_slopes[c] = Values(30);
      r.st_episodes[c] = Details(4);
      r.deepest_st_position[c] = AnyInt();
      r.st_channel_analysed[c] = AnyInt();
      r.st_depression_limit[c] = AnyInt();
    }
    r.st_offset1 = Double();
    r.st_offset2 = Double();
    r.st_point_offset = Double();
    const int markers = Int(0, 20);
    // Appends to the list, so the count of 0 to 20 relies on the new record starting without
    // markers.
    for (int i = 0; i < markers; ++i) r.recorder_markers.push_back(AnyInt());
    r.diagnosis = Text();
    r.recording_text2 = Text();
    r.assignment_heading = Text();
    r.assignment_text = Text();
    r.medication = Text();
    for (int family = 0; family < 4; ++family) {
      // Each list has a 3 percent chance of being filled, and even then with at most 20 entries,
      // possibly none. The chance is drawn for every list, filled or not.
      for (TTemplateList& list : r.TemplateClasses(family))
        if (Chance(3)) list = Templates(20);
      for (int32_t& v : r.CurrentMembers(family)) v = AnyInt();
    }
    // Special classes of -1 or more: smaller values are upgraded on loading.
    for (auto* pair : {&r.normal_special, &r.ves_special, &r.sves_special})
      for (int32_t& v : *pair) v = Int(-1, 299);
    for (TTemplateList& list : r.reserved_templates.lists)
      if (Chance(30)) list = Templates(5);
    for (auto& code : r.example_strips)
      for (int32_t& v : code) v = AnyInt();
    for (TPMTemplateList& list : r.pm_classes)
      if (Chance(10)) list = Spikes(10);
    for (int32_t& v : r.pm_class_codes) v = AnyInt();
    for (int32_t& v : r.pm_current) v = AnyInt();
    r.hrv_window_start = Date();
    r.hrv_window_end = Date();
    for (int32_t& v : r.extremes) v = AnyInt();
    return r;
  }

 private:
  // Picks one of three kinds with equal chance: never edited, inserted, or an earlier class from 0
  // to 39. The last kind takes a second draw, so the number of draws varies from call to call.
  uint8_t Prior() {
    switch (Int(0, 2)) {
      case 0:
        return kPriorNeverEdited;
      case 1:
        return kPriorInserted;
      default:
        return static_cast<uint8_t>(Int(0, 39));
    }
  }

  // The generator's whole state: a copy of a RecordGenerator repeats the same sequence from that
  // point on.
  std::mt19937 rng_;
};
