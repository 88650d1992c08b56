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
  static constexpr int16_t kFullFit = 10000;

  void Clear();
  void Append(EngineBeat beat, bool noise = false);
  void RemoveAt(int32_t index);
  void SetClass(int32_t index, uint8_t beat_class);
  [[nodiscard]] bool IsNoise(int32_t index) const { return noise_[static_cast<size_t>(index)]; }
  // How closely the beat fitted the learned normal shape: the better lead's signed squared
  // correlation x 10000 (10000 when not measured).
  void SetShapeFit(int32_t index, int16_t fit);
  [[nodiscard]] int16_t ShapeFit(int32_t index) const { return fit_[static_cast<size_t>(index)]; }

  [[nodiscard]] int32_t GetSize() const { return static_cast<int32_t>(beats_.size()); }
  [[nodiscard]] const EngineBeat& GetAt(int32_t index) const { return beats_[static_cast<size_t>(index)]; }
  [[nodiscard]] const std::vector<EngineBeat>& Beats() const { return beats_; }
  [[nodiscard]] int32_t Count(uint8_t beat_class) const;

 private:
  void Add(uint8_t beat_class, int32_t delta);

  std::vector<EngineBeat> beats_;
  std::vector<bool> noise_;
  std::vector<int16_t> fit_;
  std::array<std::atomic<int32_t>, kClassCodes> counts_{};
};
