/*
 * Finds the ST episodes with the lowest extreme levels over all ST channels and prints their
 * strips on one page. Paginate fills the sorted array lowest_ by insertion, then turns it into a
 * single page item whose rows hold the positions of those extremes. PrintPage leaves the strips to
 * the base class and adds the title and a level and slope line per strip. It reads lowest_, so
 * Paginate has to run first.
 */
#include "reports/parts/print_st_episode_strips.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/number_formatter.h"
#include "document/document_context.h"
#include "document/profile_keys.h"
#include "document/recording_data.h"
#include "document/st_details.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "reports/emf_markers.h"
#include "reports/parts/print_st_page.h"

TPrintSTEpisodeStrips::TPrintSTEpisodeStrips(int full_header, CZK470Doc* doc, TReportValues* report_values,
                                             TPrintAutoGain* auto_gain)
    : TPrintStripPage(full_header, doc, report_values, auto_gain, kOwnCommand) {}

TPrintSTEpisodeStrips::~TPrintSTEpisodeStrips() = default;

void TPrintSTEpisodeStrips::Paginate(const win::CPrintInfo&) {
  items_.clear();
  page_count_ = 0;
  const CZK470Doc* doc = Document();
  if (doc == nullptr) return;
  const TRecordingData& record = doc->GetRecordingData();
  const int channels = std::clamp(document::Context().g_STChannels.count, 0, TRecordingData::kStChannels);
  // One channel with an episode is enough for the page; without any, items_ stays empty and the
  // page count 0.
  for (int k = 0; k < channels; ++k)
    if (record.st_episodes[static_cast<size_t>(k)].GetSize() > 0) page_count_ = 1;
  if (page_count_ == 0) return;

  // Empty entries hold kNoLevel, which sorts behind real levels, so the first episodes found fill
  // the array before any real entry is pushed out.
  lowest_.fill(Entry{});
  for (int k = 0; k < channels; ++k) {
    const TSTDetails& episodes = record.st_episodes[static_cast<size_t>(k)];
    for (int e = 0; e < episodes.GetSize(); ++e) {
      const TSTPoint& extreme = episodes.Elements()[static_cast<size_t>(e)].points[TSTDetail::kExtreme];
      // Strictly greater: an equal level found later goes after the earlier one.
      const auto place =
          std::ranges::find_if(lowest_, [&](const Entry& entry) { return entry.level > extreme.level; });
      // No kept level is above this one, so the episode is not among the lowest.
      if (place == lowest_.end()) continue;
      // Shifts the entries from place back by one and drops the last. Levels -1.0, -2.0 and -1.5
      // arriving in that order end as -2.0, -1.5, -1.0. The move has to run backward because
      // source and target overlap.
      std::move_backward(place, lowest_.end() - 1, lowest_.end());
      *place = {extreme.level, extreme.slope, e, k};
    }
  }
  TPrintStripPageItem item;
  for (size_t row = 0; row < lowest_.size(); ++row) {
    const Entry& entry = lowest_[row];
    // With fewer episodes than rows, the remaining rows keep the item's default position.
    if (entry.level >= kNoLevel) continue;
    item.positions[row] = record.st_episodes[static_cast<size_t>(entry.channel)]
                              .Elements()[static_cast<size_t>(entry.episode)]
                              .points[TSTDetail::kExtreme]
                              .position;
  }
  items_.push_back(item);
}

void TPrintSTEpisodeStrips::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page) {
  const std::vector<Slot> slots = SlotsOfPage(page);
  if (Document() == nullptr || slots.empty()) return;
  TPrintStripPage::PrintPage(dc, info, page);
  if (IsPdfExport()) WritePageTitleMarker(dc, BookmarkTitle(platform::LoadString(kIdsSTEpisodesTitle)));
  DrawStep step(dc);
  SetOffset(0, 1500);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SelectPresetFont(dc, 8, 1);
  ResTextBox(dc, kIdsSTEpisodesTitle, 0, 12000, 0, 600, kLeftText);

  SetOffset(0, kFirstStripTop);
  SelectPresetFont(dc, 7, 1);
  const TNumberFormatter numbers;
  const TNumberFormatter::Separators separators = TNumberFormatter::ForCurrentLanguage();
  const std::string level_prefix = platform::LoadString(kIdsSTLevelPrefix);
  const std::string slope_prefix = platform::LoadString(kIdsSTSlopePrefix);
  for (size_t n = 0; n < slots.size(); ++n) {
    // The slot's row selects the entry while n sets the height on the page, so the two indices are
    // kept apart.
    const Entry& entry = lowest_[static_cast<size_t>(slots[n].row)];
    if (entry.level >= kNoLevel) continue;
    const int top = kStripPitch * static_cast<int>(n);
    const std::string text = level_prefix + " " + numbers.FormatFixed(entry.level, 1, separators) + " mm   " +
                             slope_prefix + " " + numbers.FormatFixed(entry.slope, 1, separators) + " mV/s";
    // The line runs from 4 mm to 1 mm above the top of its strip.
    TextBox(dc, text, 7000, 15000, top - 400, top - 100, kLeftText);
  }
}
