/*
 * Pairs detected heart beats with a record's reference annotations and turns the pairs into counts
 * and percentages. ScoreMitBeats walks the references in position order, lets a beat take a nearby
 * free detection and notes the pair in `matched`; ScoreMitSupraventricular reads those pairs
 * instead of matching again. For a recording repeated back to back, RepeatMitReferences shifts the
 * references and WithoutJointDetections thins the detections before scoring. The lookups are
 * binary searches, so the lists have to be in position order.
 */
#include "support/mit_scoring.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "support/truth_list.h"

namespace testsupport {
namespace {

constexpr uint8_t kVentricularCall = kClassVes;
// Exactly 8 at 125 Hz. The division is an integer one, so a rate that does not divide 1000 would
// be cut here and shift the positions derived from times.
constexpr int32_t kMsPerSample = 1000 / kSampleRateHz;

double Percent(int part, int whole) {
  return whole > 0 ? 100.0 * part / whole : std::numeric_limits<double>::quiet_NaN();
}

std::string FormatPercent(double value) {
  if (std::isnan(value)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f %%", value);
  return text;
}

// The nearest detection within the window that no earlier reference took; the earlier on a tie.
int32_t NearestUnused(const std::vector<MitDetection>& detections, const std::vector<bool>& used,
                      int32_t position, int32_t window) {
  auto first = std::lower_bound(detections.begin(), detections.end(), position - window,
                                [](const MitDetection& d, int32_t p) { return d.position < p; });
  int32_t best = -1;
  // One more than the window, so that a detection exactly `window` away can still win. The strict
  // comparison below keeps the earlier of two equally distant ones.
  int32_t best_distance = window + 1;
  for (auto it = first; it != detections.end() && it->position <= position + window; ++it) {
    const auto index = static_cast<size_t>(it - detections.begin());
    const int32_t distance = std::abs(it->position - position);
    if (!used[index] && distance < best_distance) {
      best = static_cast<int32_t>(index);
      best_distance = distance;
    }
  }
  return best;
}

// Counts one scored reference beat: whether a detection took it and what the detection called it.
void CountScoredMitReference(MitScore& s, char label, MitLabelGroup group, bool matched,
                             bool called_ventricular) {
  ++s.reference;
  if (matched) {
    ++s.true_positive;
  } else {
    ++s.false_negative;
  }
  switch (group) {
    case MitLabelGroup::kVentricular:
      ++s.ventricular_reference;
      ++(called_ventricular ? s.ventricular_true_positive : s.ventricular_false_negative);
      break;
    case MitLabelGroup::kOther:
      // Supraventricular labels share this group: a ventricular call on 'A' is a false positive
      // but leaves the normal counters alone.
      if (called_ventricular) ++s.ventricular_false_positive;
      if (label == '.' || label == 'N') {
        ++s.normal_reference;
        if (called_ventricular) ++s.normal_called_ventricular;
      }
      break;
    case MitLabelGroup::kFusion:
      if (called_ventricular) ++s.ventricular_on_fusion;
      break;
    case MitLabelGroup::kUnclassifiable:
      if (called_ventricular) ++s.ventricular_on_unclassifiable;
      break;
    case MitLabelGroup::kNotABeat:
      break;
  }
}

// A scored detection that no reference took is a false beat, and a false ventricular call if so called.
void CountUnmatchedMitDetections(MitScore& s, const std::vector<MitDetection>& detections,
                                 const std::vector<bool>& used, int32_t scored_from) {
  for (size_t d = 0; d < detections.size(); ++d) {
    // An unmatched detection goes by its own position, a matched one by its reference's. With the
    // start at 37500, a stray at 37499 is ignored, while a detection at 37495 taken by a reference
    // at 37505 is a true positive.
    if (used[d] || detections[d].position < scored_from) continue;
    ++s.false_positive;
    if (detections[d].beat_class == kVentricularCall) ++s.ventricular_false_positive;
  }
}

}  // namespace

// Case matters: 'F' is fusion but 'f' unclassifiable, 'R' an ordinary beat but 'r' ventricular. A
// character not listed becomes kNotABeat and takes no part in matching.
MitLabelGroup GroupOfMitLabel(char label) {
  switch (label) {
    case '.':
    case 'N':
    case 'L':
    case 'R':
    case 'B':
    case 'A':
    case 'a':
    case 'J':
    case 'S':
    case 'j':
    case 'e':
    case 'n':
      return MitLabelGroup::kOther;
    case 'V':
    case 'E':
    case 'r':
      return MitLabelGroup::kVentricular;
    case 'F':
      return MitLabelGroup::kFusion;
    case 'Q':
    case '/':
    case 'f':
      return MitLabelGroup::kUnclassifiable;
    default:
      return MitLabelGroup::kNotABeat;
  }
}

std::vector<MitReference> MitReferencesFromAno(const std::vector<ReferenceBeat>& references) {
  std::vector<MitReference> out;
  out.reserve(references.size());
  for (const ReferenceBeat& r : references) out.push_back({r.time_ms / kMsPerSample, r.label});
  return out;
}

double MitScore::Sensitivity() const { return Percent(true_positive, reference); }
double MitScore::PositivePredictivity() const { return Percent(true_positive, Detected()); }
double MitScore::VentricularSensitivity() const {
  return Percent(ventricular_true_positive, ventricular_true_positive + ventricular_false_negative);
}
double MitScore::VentricularPredictivity() const {
  return Percent(ventricular_true_positive, ventricular_true_positive + ventricular_false_positive);
}

MitScore ScoreMitBeats(const std::vector<MitReference>& references,
                       const std::vector<MitDetection>& detections, int32_t window, int32_t scored_from) {
  MitScore s;
  // Filled with -1 up front, so that marks skipped below and missed beats keep it and the indices
  // stay in step with `references`.
  s.matched.assign(references.size(), -1);
  std::vector<bool> used(detections.size(), false);
  // Greedy, in reference order: with references at 100 and 110 and one detection at 108, the first
  // takes it at distance 8 and the second is missed, although it lies only 2 away.
  for (size_t r = 0; r < references.size(); ++r) {
    const MitReference& reference = references[r];
    const MitLabelGroup group = GroupOfMitLabel(reference.label);
    if (group == MitLabelGroup::kNotABeat) continue;
    const int32_t match = NearestUnused(detections, used, reference.position, window);
    if (match >= 0) {
      used[static_cast<size_t>(match)] = true;
      s.matched[r] = match;
    }
    // Comes after the match on purpose: a reference at 37490 uses up its detection at 37505, which
    // would otherwise be counted as an extra beat.
    if (reference.position < scored_from) continue;
    const bool called_ventricular =
        match >= 0 && detections[static_cast<size_t>(match)].beat_class == kVentricularCall;
    CountScoredMitReference(s, reference.label, group, match >= 0, called_ventricular);
  }
  CountUnmatchedMitDetections(s, detections, used, scored_from);
  return s;
}

// `score.matched` is indexed by reference and holds detection indices, so it must come from these
// same two lists. The start is fixed at kMitUnscoredSamples, whatever `scored_from` the score was
// made with.
MitSupraventricularScore ScoreMitSupraventricular(const std::vector<MitReference>& references,
                                                  const std::vector<MitDetection>& detections,
                                                  const MitScore& score) {
  MitSupraventricularScore s;
  std::vector<bool> used(detections.size(), false);
  for (size_t r = 0; r < references.size(); ++r) {
    const int32_t match = score.matched[r];
    // Rebuilds which detections are taken, before the unscored references are skipped, so that the
    // last loop does not count theirs as extra.
    if (match >= 0) used[static_cast<size_t>(match)] = true;
    if (references[r].position < kMitUnscoredSamples ||
        GroupOfMitLabel(references[r].label) == MitLabelGroup::kNotABeat)
      continue;
    const bool called = match >= 0 && detections[static_cast<size_t>(match)].beat_class == kClassSves;
    if (std::string_view("AaJSn").find(references[r].label) != std::string_view::npos) {
      ++(called ? s.true_positive : s.false_negative);
    } else if (called) {
      ++s.false_positive;
    }
  }
  for (size_t d = 0; d < detections.size(); ++d)
    if (!used[d] && detections[d].position >= kMitUnscoredSamples && detections[d].beat_class == kClassSves)
      ++s.false_positive;
  return s;
}

std::vector<MitReference> RepeatMitReferences(const std::vector<MitReference>& references,
                                              int32_t copy_samples, int copies) {
  std::vector<MitReference> out;
  for (int copy = 0; copy < copies; ++copy) {
    // Copy 2 of a 1000-sample recording moves position 30 to 2030. As positions at or past the
    // copy's length are dropped, ordered references stay ordered across the copies.
    const int32_t offset = copy * copy_samples;
    for (const MitReference& r : references)
      if (r.position < copy_samples) out.push_back({offset + r.position, r.label});
  }
  return out;
}

std::vector<MitDetection> WithoutJointDetections(const std::vector<MitDetection>& detections,
                                                 const std::vector<MitReference>& references,
                                                 int32_t copy_samples, int copies, int32_t window) {
  std::vector<int32_t> beats;
  for (const MitReference& r : references)
    if (GroupOfMitLabel(r.label) != MitLabelGroup::kNotABeat) beats.push_back(r.position);
  const auto near_beat = [&](int32_t position) {
    const auto it = std::lower_bound(beats.begin(), beats.end(), position - window);
    return it != beats.end() && *it <= position + window;
  };
  std::vector<MitDetection> out;
  out.reserve(detections.size());
  for (const MitDetection& d : detections) {
    // Rounds to the nearest multiple of the copy length: with 1000 samples, 1480 gives 1 and 1510
    // gives 2. Multiples 0 and `copies` are the recording's own ends, not joints.
    const int32_t nearest = (d.position + copy_samples / 2) / copy_samples;
    const bool at_joint =
        nearest > 0 && nearest < copies && std::abs(d.position - nearest * copy_samples) <= window;
    if (!at_joint || near_beat(d.position)) out.push_back(d);
  }
  return out;
}

// The joint looked for lies after `first` and at or before `last`, since a joint's position is the
// first sample of the next copy: with copies of 1000, 900 to 1000 spans one and 1000 to 1300 does
// not. If the first such joint is already the recording's end, no later one can count. The 64-bit
// arithmetic keeps the products from overflowing.
bool SpansACopyJoint(int32_t first, int32_t last, int32_t copy_samples, int copies) {
  if (copy_samples <= 0 || first >= last) return false;
  // The first joint after `first` lies at or before `last`.
  const int64_t joint = (int64_t{first} / copy_samples + 1) * copy_samples;
  return joint <= last && joint < int64_t{copy_samples} * copies;
}

// The FormatPercent strings are temporaries that live until the snprintf call is complete, so
// their c_str() pointers hold that long. A line over 511 characters would be cut off.
std::string FormatMitScore(const std::string& record, const MitScore& s) {
  char text[512];
  std::snprintf(text, sizeof text,
                "record %s: reference beats %d, detected %d (TP %d, FN %d, FP %d), QRS Se %s, +P %s; "
                "ventricular beats %d (TP %d, FN %d, FP %d), Se %s, +P %s; ventricular calls on fusion %d, "
                "on unclassifiable %d",
                record.c_str(), s.reference, s.Detected(), s.true_positive, s.false_negative,
                s.false_positive, FormatPercent(s.Sensitivity()).c_str(),
                FormatPercent(s.PositivePredictivity()).c_str(), s.ventricular_reference,
                s.ventricular_true_positive, s.ventricular_false_negative, s.ventricular_false_positive,
                FormatPercent(s.VentricularSensitivity()).c_str(),
                FormatPercent(s.VentricularPredictivity()).c_str(), s.ventricular_on_fusion,
                s.ventricular_on_unclassifiable);
  return text;
}

}  // namespace testsupport
