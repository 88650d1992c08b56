#pragma once

#include "document/beat_class.h"
#include "document/qrs_list.h"

namespace document {

// Where the analysis began looking: the index of the first beat it wrote. The analysis writes its
// beats as never edited and a relabel keeps the old class, while a beat inserted by hand keeps its
// mark; the engine's detector warms up on the first seconds, so beats before this one come only
// from the user. An interval that begins before it lies where the analysis did not look: it is
// neither a pause nor an RR or NN interval of any heart rate, extreme or variability figure.
// With no analysed beat left nothing says where analysis began: 0, every interval counts.
inline int FirstAnalysedBeat(const TQRSList& beats) {
  const int count = beats.GetSize();
  for (int i = 0; i < count; ++i)
    if (beats.ElementAt(i)->GetPriorClass() != kPriorInserted) return i;
  return 0;
}

}  // namespace document
