#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "document/sample_time.h"
#include "reports/parts/print_sample_strips.h"

namespace platform {
class ResourcePack;
}

// The title of the user event pages, also the bookmark of every four-strip page that has no
// title of its own.
inline constexpr int kIdsUserEventsTitle = 21075;

// Adds the four-strip pages' texts: German to the German pack, English to every other one.
void AddStripPageResources(platform::ResourcePack& pack);

// The four strip rows of one page: sample positions, -1 for an empty row.
struct TPrintStripPageItem {
  static constexpr int kEmpty = -1;

  TPrintStripPageItem() = default;
  explicit TPrintStripPageItem(const std::array<int32_t, 4>& positions) : positions(positions) {}

  std::array<int32_t, 4> positions{kEmpty, kEmpty, kEmpty, kEmpty};
};

// The base of the parts that print pages of four ECG strips, each placed so that its position lies
// a third into the strip, on millimetre paper with legend, time label and annotations and without
// a context strip. Derived parts fill the page items in their Paginate (page p prints item p - 1),
// call PrintPage first and then print their own title and texts.
class TPrintStripPage : public TPrintSampleStrips {
 public:
  static constexpr int kRows = 4;
  static constexpr int kFirstStripTop = 2900;
  static constexpr int kStripPitch = 5700;

  TPrintStripPage();
  TPrintStripPage(int full_header, CZK470Doc* doc, TReportValues* report_values, TPrintAutoGain* auto_gain,
                  int own_command);
  ~TPrintStripPage() override;

  void PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page) override;
  // Where the footer moves up above the fourth strip, a page holds as many strips as end above
  // it, the filled rows of the items one after the other.
  int PagesOnDevice(const gfx::Canvas& dc, int pages) override;
  // One strip row at the current strip rectangle, around the sample position of a filled row.
  void PrintStripRow(gfx::Canvas& dc, win::CPrintInfo& info, SamplePos position);

  const std::vector<TPrintStripPageItem>& Items() const { return items_; }

  // A strip of a page: the row of an item.
  struct Slot {
    size_t item = 0;
    int row = 0;
  };
  // The strips of a page from the top, the n-th at kFirstStripTop + n kStripPitch: the item's four
  // rows, empty ones too, where a page holds four; empty for a page the part does not have.
  std::vector<Slot> SlotsOfPage(int page) const;

 protected:
  std::vector<TPrintStripPageItem> items_;

 private:
  int rows_per_page_ = kRows;
};
