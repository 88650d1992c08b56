#pragma once

#include <string>

#include "platform/resources.h"

namespace analysis {

// String ids of the messages the analysis run shows.
namespace texts {
inline constexpr int kAnalysisFailed = 47830;  // "%s": why
inline constexpr int kEngineBusy = 47831;
inline constexpr int kErrorCaption = 47832;
inline constexpr int kRecordingUnreadable = 47833;  // "%s": why
inline constexpr int kSTAnalysisFailed = 47834;     // "%s": why
inline constexpr int kTemplateClassesFull = 47835;
inline constexpr int kPMClassesFull = 47836;
inline constexpr int kShapeFromFewBeats = 47837;
inline constexpr int kNoShapeLearned = 47838;
}  // namespace texts

void AddAnalysisTexts(platform::ResourcePack& pack);

// The text of an id from the current resources, else its English text.
std::string AnalysisText(int id);

}  // namespace analysis
