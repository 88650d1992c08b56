#pragma once

#include "analysis/engine/beat_classifier.h"

namespace frozen_classifier {

// The reference copy of the classification rules (see the .cpp).
beat_engine::ClassifierDecision ClassifyBeat(const beat_engine::ClassifierInput& in);

}  // namespace frozen_classifier
