/*
 * Connects the statistics screen to the layout system and to the text resources.
 * StatisticsFactories hands out a table that pairs a config class name with a function building
 * that class from one layout row, and AddStatisticsResources puts the screen's captions into a
 * resource pack. The grids look those captions up by the same statstr ids when they are filled, so
 * the pack has to hold them by then.
 */
#include "trends/statistics_factories.h"

#include <memory>

#include "layouts/layout_table.h"
#include "platform/resources.h"
#include "trends/statistics_grids.h"
#include "trends/statistics_table_area.h"
#include "trends/statistics_window.h"

namespace {

// One instantiation per config class gives functions of the same signature, which is what lets
// different classes stand in one factory table. Config must derive from CViewAreaConfig and take
// position, minimum size, per-mille size and a bool, in that order.
template <typename Config>
std::unique_ptr<CViewAreaConfig> Make(const layouts::LayoutRow& row) {
  // The row's flag is a number and the constructor takes a bool, so any value other than 0 counts
  // as set.
  return std::make_unique<Config>(layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
                                  gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0);
}

using namespace statstr;

// 14389 ("1/min"), 21061 (artefacts) and 21088 ("RR") come with the screens that share them.
constexpr platform::TextRow kStatisticsTexts[] = {
    {kRecording, "Recording", "Aufzeichnung"},
    {kHeartRate, "Heart rate", "Herzfrequenz"},
    {kSinusRhythm, "Sinus rhythm", "Sinusrhythmus"},
    {kAbsArrhythmia, "Absolute arrhythmia", "Absolute Arrhythmie"},
    {kStart, "Start", "Beginn"},
    {kEnd, "End", "Ende"},
    {kDuration, "Duration", "Dauer"},
    {kBeats, "Beats", "Schläge"},
    {kMinimum, "Min.", "Min."},
    {kMean, "Mean", "Mittel"},
    {kMaximum, "Max.", "Max."},
    {kPauses, "Pauses", "Pausen"},
    {kBradycardias, "Bradycardias", "Bradykardien"},
    {kTachycardias, "Tachycardias", "Tachykardien"},
    {kSves, "SVES", "SVES"},
    {kVes, "VES", "VES"},
    {kCouplets, "Couplets", "Couplets"},
    {kTriplets, "Triplets", "Triplets"},
    {kVt, "VT", "VT"},
    {kBigeminy, "Bigeminy", "Bigeminus"},
    {kTrigeminy, "Trigeminy", "Trigeminus"},
    {kRonT, "R on T", "R auf T"},
    {kAaEpisodes, "Episodes", "Episoden"},
    {kSvCouplets, "Couplets", "Couplets"},
    {kSvTriplets, "Triplets", "Triplets"},
    {kSvt, "SVT", "SVT"},
    {kTotal, "Total", "Gesamt"},
    {kMaxPerHour, "Max./hour", "Max./Stunde"},
    {kLongest, "Longest", "Längste"},
    {kRhythmTitle, "Heart rate and rhythm", "Herzfrequenz und Rhythmus"},
    {kSupraventricularTitle, "Supraventricular", "Supraventrikulär"},
    {kVentricularTitle, "Ventricular", "Ventrikulär"},
    {kHourBeats, "Beats", "Schläge"},
    {kHourMin, "Min.", "Min."},
    {kHourMean, "Mean", "Mittel"},
    {kHourMax, "Max.", "Max."},
    {kHourBrady, "Brady", "Brady"},
    {kHourTachy, "Tachy", "Tachy"},
    {kHourSvt, "SVT", "SVT"},
    {kHourBigeminy, "Bigeminy", "Bigeminus"},
    {kHourTrigeminy, "Trigeminy", "Trigeminus"},
    {kHourVt, "VT", "VT"},
    {kMarkersTitle, "Markers", "Marker"},
    {kLeadOff, "Lead off", "Elektrode ab"},
    {kSignalTitle, "Signal", "Signal"},
    {kHourAa, "AA", "AA"},
    {kFastest, "Fastest", "Schnellste"},
    {kRate, "Rate", "Frequenz"},
    {kShortestInterval, "Shortest", "Kürzestes"},
    {kLongestInterval, "Longest", "Längstes"},
    {kTime, "Time", "Zeit"},
    {kLongestWithDuration, "Longest / duration", "Längste / Dauer"},
    {kCount, "Count", "Anzahl"},
    {kLengthUnit, "(hh:mm)", "(hh:mm)"},
    {kLength, "Length", "Dauer"},
    {kSummaryTab, "Summary", "Übersicht"},
    {kRhythmTab, "Rhythm / SV", "Rhythmus / SV"},
    {kVentricularTab, "Ventricular", "Ventrikulär"},
};

}  // namespace

layouts::NodeFactoryTable StatisticsFactories() {
  // The array is static, so it outlives the call and the returned table can refer to it. The text
  // and the template argument of an entry must name the same class; the compiler does not check
  // that they agree.
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CStatisticsWindowConfig", Make<CStatisticsWindowConfig>},
      {"CStatisticsTableAreaConfig", Make<CStatisticsTableAreaConfig>},
  };
  return kFactories;
}

// Equal words keep separate ids, such as kVt and kHourVt, so one heading can be reworded without
// touching the other. The grids also use kRateUnit, kIntervalUnit and kArtefacts, which have no
// row in this table and must reach the pack by another call.
void AddStatisticsResources(platform::ResourcePack& pack) { pack.AddTexts(kStatisticsTexts); }
