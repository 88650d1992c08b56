#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The rule steps that run after the first classification of a beat, in the order they run: the
// classifier's own steps after its group cascade, the engine's second look at the classifier's
// call, the rhythm rules' take-backs, and the consolidation's passes over the written beats and
// runs, one before the classes' votes and the relabel passes after them. Each can be switched off
// by name (BeatEngine::Options), so that what a step earns can be measured on the records
// (bench/mit_ec57 --without, --ablate). Switched off, a step leaves the beat as it found it; a
// consolidation pass does not run.
namespace beat_engine {

enum class RuleStep : uint8_t {
  // The classifier, after the group cascade.
  kSplitInterval,
  kNoisyVentricular,
  kEarlySmall,
  kTinyVentricular,
  kBesideASmallLead,
  kOnTheTWave,
  kSteepLongShort,
  kOnTimeSmall,
  kOnTimeNormal,
  // The engine's look at the classifier's call.
  kEarlyWithATallerLead,
  kTallInNoise,
  kSmallAndUnlike,
  kNearTheShape,
  // The rhythm rules' take-backs.
  kPlateau,
  kDoubtful,
  kSmallBetween,
  kDiminutive,
  kArtefactBetween,
  kArtefactAfterNormal,
  kOneLeadOnly,
  kPWave,
  kFlatBetween,
  kStepBetween,
  kDoubleDetection,
  kQuietAfter,
  kGapKept,
  // The consolidation's look at the calls made in noise, before the classes' votes.
  kQuietCallsVote,
  // The consolidation's relabel passes, after the classes' votes.
  kClassesInsideRuns,
  kQuickRunsAroundV,
  kFlatNoLarger,
  kCount
};

constexpr size_t kRuleStepCount = static_cast<size_t>(RuleStep::kCount);

// The steps switched off; empty, every step runs.
using RuleSteps = std::bitset<kRuleStepCount>;

inline constexpr std::array<std::string_view, kRuleStepCount> kRuleStepNames{
    "split-interval",
    "noisy-v",
    "early-small",
    "tiny-v",
    "beside-small-lead",
    "on-t-wave",
    "steep-long-short",
    "on-time-small",
    "on-time-normal",
    "early-taller-lead",
    "tall-in-noise",
    "small-unlike",
    "near-shape",
    "plateau",
    "doubtful",
    "small-between",
    "diminutive",
    "artefact-between",
    "artefact-after-normal",
    "one-lead-only",
    "p-wave",
    "flat-between",
    "step-between",
    "double-detection",
    "quiet-after",
    "gap-kept",
    "quiet-calls-vote",
    "classes-inside-runs",
    "quick-runs-around-v",
    "flat-no-larger",
};

consteval bool EveryStepNamedOnce() {
  for (size_t i = 0; i < kRuleStepCount; ++i) {
    if (kRuleStepNames[i].empty()) return false;
    for (size_t j = 0; j < i; ++j)
      if (kRuleStepNames[i] == kRuleStepNames[j]) return false;
  }
  return true;
}
static_assert(EveryStepNamedOnce());

constexpr std::string_view RuleStepName(RuleStep step) { return kRuleStepNames[static_cast<size_t>(step)]; }

constexpr std::optional<RuleStep> RuleStepNamed(std::string_view name) {
  for (size_t i = 0; i < kRuleStepCount; ++i)
    if (kRuleStepNames[i] == name) return static_cast<RuleStep>(i);
  return std::nullopt;
}

inline bool StepOff(const RuleSteps& off, RuleStep step) { return off[static_cast<size_t>(step)]; }

}  // namespace beat_engine
