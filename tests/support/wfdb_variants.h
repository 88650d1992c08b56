#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/wfdb_record.h"

namespace testsupport {

// Versions of a record as other recorders would give it, made on its own samples before any
// conversion, so that the program sees them through the same resampling and coding as the record.

// Every sample scaled by `factor` around its signal's ADC zero: a recorder of another gain.
WfdbRecord WithWfdbGain(const WfdbRecord& record, double factor);

// Gaussian noise of `millivolts` standard deviation added to every sample of every signal (in each
// signal's own units per millivolt), from a generator seeded with `seed`: the same record and seed
// give the same samples on every machine and library.
WfdbRecord WithWfdbGaussianNoise(const WfdbRecord& record, double millivolts, uint32_t seed);

// The noise stress test in the manner of the arrhythmia standard's: noise in alternate blocks of two
// minutes from 5:00 on (5:00-7:00 noisy, 7:00-9:00 clean, 9:00-11:00 noisy, ...), at a chosen
// signal-to-noise ratio per signal.
inline constexpr int kStressFirstNoiseSecond = 5 * 60;
inline constexpr int kStressBlockSeconds = 2 * 60;

// Whether `sample` (at `sampling_frequency`) lies in a noisy block.
bool InStressNoiseBlock(int64_t sample, double sampling_frequency);

enum class StressNoiseKind {
  kBaselineWander,   // slow drift, its power under 1 Hz
  kMuscle,           // broadband, in bursts
  kElectrodeMotion,  // steps and spikes of a few hundred ms, their energy at 5-40 Hz like a QRS
};

// One kind of noise over `samples` samples, everywhere, zero mean, of unit power; the same seed gives
// the same numbers on every machine and library (the generator's own output, no distributions).
std::vector<double> StressNoiseOfKind(StressNoiseKind kind, size_t samples, double sampling_frequency,
                                      uint32_t seed);

// The three kinds mixed at equal power, only in the noisy blocks (eased in and out over their first
// and last half second, zero outside), unscaled.
std::vector<double> StressNoise(size_t samples, double sampling_frequency, uint32_t seed);

// The signal power the standard scales its noise by, in squared units of `samples`: the peak-to-peak
// amplitude of the QRS (within 80 ms of the annotation), its median over the annotated normal beats
// (N L R B e j; every beat when there is none), squared, divided by 8. Throws std::invalid_argument
// when the annotations hold no beat.
double WfdbQrsSignalPower(const std::vector<int16_t>& samples, const std::vector<WfdbAnnotation>& annotations,
                          double sampling_frequency);

// The stress noise added to every signal, each signal its own noise (seeded from `seed`), scaled so
// that the QRS power over the noise's mean power in the noisy blocks is `snr_db`. Throws as
// WfdbQrsSignalPower does.
WfdbRecord WithWfdbStressNoise(const WfdbRecord& record, const std::vector<WfdbAnnotation>& annotations,
                               double snr_db, uint32_t seed);

// The signal-to-noise ratio in dB of `signal` of `noisy` against the same signal of `clean`: the QRS
// power of the clean one over the mean power of their difference in the noisy blocks.
double MeasuredStressSnr(const WfdbRecord& clean, const WfdbRecord& noisy,
                         const std::vector<WfdbAnnotation>& annotations, size_t signal);

}  // namespace testsupport
