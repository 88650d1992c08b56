/*
 * Fills the inherited strip pages with the recording's markers: Paginate walks the event list
 * once, keeps the events of class kClassMarker and packs them in list order into records_, one
 * record a page, so the page count is the number of records.
 */
#include "reports/parts/print_marker_strips.h"

#include "document/beat_class.h"
#include "document/event_list.h"
#include "document/profile_keys.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"

TPrintMarkerStrips::TPrintMarkerStrips(int full_header, CZK470Doc* doc, TReportValues* report_values,
                                       TPrintAutoGain* auto_gain)
    : TPrintSampleStrips(full_header, doc, report_values, auto_gain, kOwnCommand) {
  context_ends_at_strip_ = 1;
}

void TPrintMarkerStrips::Paginate(const win::CPrintInfo&) {
  records_.clear();
  page_count_ = 0;
  const CZK470Doc* doc = Document();
  if (doc == nullptr) return;
  const std::string caption = platform::LoadString(kIdsMarkersCaption);
  size_t row = kRowsPerPage;  // full: the next marker opens a page
  for (const TEvent& event : doc->GetEventList().Elements()) {
    if (event.GetClass() != kClassMarker) continue;
    if (row == kRowsPerPage) {
      records_.push_back({});
      records_.back().caption = caption;
      records_.back().code = kClassMarker;
      row = 0;
    }
    // The last record has a free slot here, because a full page, or none yet, has just been
    // followed by a new one.
    records_.back().beats[row++] = TQRSComplex(event.GetPosition(), kClassMarker);
  }
  page_count_ = static_cast<int>(records_.size());
}
