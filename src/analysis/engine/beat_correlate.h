#pragma once

#include <cstdint>
#include <span>

// Signed squared Pearson correlation x 10000 (-10000..10000; 8100 is r = 0.9) of
// A[i + shift_a] and B[i + shift_b] over i = from .. to - 1, both shapes of 150 slots. A shift
// that would leave the shape is pulled back inside it. A flat window correlates to 0; the sign is
// that of Sxy - Sx * Sy / n (integer division), 0 counting as positive.
int32_t BeatEngineCorrelate(std::span<const int16_t, 150> a, std::span<const int16_t, 150> b, int from,
                            int to, int shift_b, int shift_a);

// The same correlation for the consecutive shifts of B shift_b_first .. shift_b_first +
// out.size() - 1: out[k] is exactly BeatEngineCorrelate(a, b, from, to, shift_b_first + k,
// shift_a). A's window stays put, so its sums are taken once and B's slide.
void BeatEngineCorrelateShifts(std::span<const int16_t, 150> a, std::span<const int16_t, 150> b, int from,
                               int to, int shift_b_first, int shift_a, std::span<int32_t> out);

// The same correlation with B taken halfway between its slots, for the two half shifts around the
// whole shift shift_b: A[i + shift_a] against B[i + shift_b - 1/2] into before and against
// B[i + shift_b + 1/2] into after. B between slots is interpolated from its four nearest slots
// (a cubic; slots beyond the shape repeat its ends). Lets a match find the alignment
// between two whole-sample shifts.
void BeatEngineCorrelateHalfShifts(std::span<const int16_t, 150> a, std::span<const int16_t, 150> b, int from,
                                   int to, int shift_b, int shift_a, int32_t& before, int32_t& after);
