#pragma once

#include "document/document_strings.h"
#include "layouts/layout_ids.h"
#include "trends/statistics_grids.h"
#include "views/view_ids.h"

namespace platform {
class ResourcePack;
}

// Texts of the page frame and the heart-rate and events page. Labels stand left of a ":".
inline constexpr int kIdsLabelName = 20001;
inline constexpr int kIdsLabelPatientNumber = 20002;
inline constexpr int kIdsLabelSex = 20003;
inline constexpr int kIdsLabelBirthDate = 20004;
inline constexpr int kIdsLabelAge = 20005;
inline constexpr int kIdsLabelPacemaker = 20006;
inline constexpr int kIdsLabelWeight = 20007;
inline constexpr int kIdsLabelHeight = 20008;
inline constexpr int kIdsLabelStation = 21112;
inline constexpr int kIdsLabelEngine = 21113;
inline constexpr int kIdsLabelProgram = 21114;
// Sex codes 0, 1, 2 and pacemaker flags 0, 1 index on from these.
inline constexpr int kIdsSexNone = 21065;
inline constexpr int kIdsPacemakerNo = 14374;
inline constexpr int kIdsYears = 14388;
// Units of weight and height; the document's strings hold all but the imperial height.
inline constexpr int kIdsHeightCm = document::strings::kUnitLabelA0;
inline constexpr int kIdsWeightKg = document::strings::kUnitLabelB0;
inline constexpr int kIdsHeightIn = document::strings::kHeightUnitImperial;
inline constexpr int kIdsWeightLb = document::strings::kUnitLabelB1;
inline constexpr int kIdsHREventsTitle = 21074;
inline constexpr int kIdsCountColumn = 21085;
// The pacemaker row's count where the recording has no pacemaker analysis: the patient wears one,
// the recorder marked no spikes, so no beat could be found paced.
inline constexpr int kIdsPacemakerNotAnalysed = 61308;
// A page number or channel a part cannot print: a fault of the program, named by its place.
inline constexpr int kIdsSummaryPageFault = 61303;
inline constexpr int kIdsStLegendFault = 61304;
// Shared with the screens, which bring their texts.
inline constexpr int kIdsSVESName = 4109;
inline constexpr int kIdsSVBigeminyName = 4140;
inline constexpr int kIdsHRScaleTitle = layout_ids::kHRScaleTitle;
inline constexpr int kIdsHRScaleTrend = view_ids::kTrendCaption;
inline constexpr int kIdsHRLegendMin = layout_ids::kHRLegendMin;
inline constexpr int kIdsHRLegendMean = layout_ids::kHRLegendMean;
inline constexpr int kIdsHRLegendMax = layout_ids::kHRLegendMax;
inline constexpr int kIdsTimeCaption = view_ids::kTimeCaption;
inline constexpr int kIdsRateUnit = statstr::kRateUnit;

// Adds the texts of the report parts, their menu lines and their commands' prompts: German to the German
// pack, English to every other one.
void AddReportPartResources(platform::ResourcePack& pack);
