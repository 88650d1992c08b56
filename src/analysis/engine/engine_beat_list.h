#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "analysis/engine/beat_engine_output.h"

// The beats a run of the built-in engine has written so far, in ascending position, with one
// counter per class code (0..39) and, per beat, whether it is noise (an artefact that no lead
// showed cleanly) and how closely it fitted the learned normal shape. Written by the engine's worker thread
// only; the counters may be read from any thread while the run lasts (the progress dialog shows the normal
// and ventricular counts), everything else after the run has ended.
class EngineBeatList {
 public:
  static constexpr int kClassCodes = 40;
  // The class codes the engine writes.
  static constexpr uint8_t kClassNormal = 1;
  static constexpr uint8_t kClassAtypical = 2;
  static constexpr uint8_t kClassArtefact = 5;
  static constexpr uint8_t kClassVentricular = 15;
  static constexpr uint8_t kClassUndefined = 22;

  // How a written beat compared with the learned normal shape, kept for the consolidation; a beat
  // never compared (as in tests that append beats) fits fully. One is kept per written beat: the
  // flags take a bit each.
  struct ShapeFitOfBeat {
    int16_t better_lead = 10000;  // signed squared correlation x 10000 on the lead that fits better
    int16_t root_sum = 200;       // the two leads' coefficients x 100, added
    bool quiet : 1 = true;        // both leads nearly free of noise
    // Smaller than the learned beat on both leads: a conducted beat that noise or a wandering
    // baseline deformed may look unlike the shape without being a ventricular one.
    bool faint : 1 = false;
    // Called ventricular for its size where the rules saw only noise: its class's majority, which
    // such calls would tip, is counted without it and it keeps its call.
    bool tall_in_noise : 1 = false;
    // The two leads' sizes against the learned beat's differ by half or more: the axis turned.
    bool axis_turned : 1 = false;
    // They differ twice or more: turned so far that a close fit of the shape on a lead still tells
    // a ventricular beat.
    bool axis_turned_far : 1 = false;
    // A quiet lead whose learned beat is of telling size is far from the shape (r under 0.85).
    bool far_on_a_telling_lead : 1 = false;
    // One clean lead follows the learned shape closely at about its size, the other is noisy.
    bool close_beside_noise : 1 = false;
    // Nearly flat on one lead whose learned beat is of telling size and no larger than the learned
    // beat on the other: a wave or the tail of a complex, not a ventricular beat.
    bool flat_on_one_lead_no_larger : 1 = false;
    // The class code of the rules' own call, whatever its class's vote wrote.
    uint8_t called = kClassNormal;
    // Smaller than the learned beat, lead by lead ("faint" is both at once).
    std::array<bool, 2> smaller_on_lead{};
  };

  void Clear();
  void Append(EngineBeat beat, bool noise = false);
  void RemoveAt(int32_t index);
  void SetClass(int32_t index, uint8_t beat_class);
  [[nodiscard]] bool IsNoise(int32_t index) const { return noise_[static_cast<size_t>(index)]; }
  void SetShapeFit(int32_t index, ShapeFitOfBeat fit);
  [[nodiscard]] const ShapeFitOfBeat& ShapeFit(int32_t index) const {
    const auto i = static_cast<size_t>(index);
    return i < fit_.size() ? fit_[i] : kFullFit;
  }
  // Once the consolidation has read them the fits are of no further use: frees them for the steps
  // of the analysis after the engine. The beats stay; a beat then fits fully.
  void DropShapeFits();

  [[nodiscard]] int32_t GetSize() const { return static_cast<int32_t>(beats_.size()); }
  [[nodiscard]] const EngineBeat& GetAt(int32_t index) const { return beats_[static_cast<size_t>(index)]; }
  [[nodiscard]] const std::vector<EngineBeat>& Beats() const { return beats_; }
  [[nodiscard]] int32_t Count(uint8_t beat_class) const;

 private:
  void Add(uint8_t beat_class, int32_t delta);

  std::vector<EngineBeat> beats_;
  std::vector<bool> noise_;
  static const ShapeFitOfBeat kFullFit;
  std::vector<ShapeFitOfBeat> fit_;  // as many as beats_ until dropped
  std::array<std::atomic<int32_t>, kClassCodes> counts_{};
};
