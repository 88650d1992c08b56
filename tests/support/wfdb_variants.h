#pragma once

#include <cstdint>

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

}  // namespace testsupport
