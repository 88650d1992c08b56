#include "document/heart_rate_trend_cache.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "doc_test_support.h"
#include "document/beat_class.h"
#include "document/heart_rate_trend.h"
#include "document/profile_keys.h"
#include "document/qrs_complex.h"
#include "document/qrs_list.h"
#include "document/zk470_doc.h"

namespace {

constexpr int kTrendVentricular = 15;
constexpr int kBinSeconds = 60;

// 600 beats 80 to 120 samples apart, every 50th ventricular, one artefact: rates and intervals of
// many values over several one-minute bins.
std::vector<TQRSComplex> TrendTestBeats() {
  std::vector<TQRSComplex> beats;
  int32_t at = 0;
  for (int i = 0; i < 600; ++i) {
    at += 80 + (i * 37) % 41;
    const int beat_class = i == 200 ? kClassArtefact : i % 50 == 49 ? kTrendVentricular : kClassNormal;
    beats.emplace_back(at, static_cast<uint8_t>(beat_class));
  }
  return beats;
}

// What a trend shows and stores: its bins and its extremes.
struct Shown {
  std::vector<std::array<int, 3>> bins;
  std::vector<std::array<int32_t, 3>> extremes;
  bool operator==(const Shown&) const = default;
};

Shown ShownBy(const THeartRateTrend& trend) {
  Shown shown;
  for (int b = 0; b < trend.GetBinCount(); ++b)
    shown.bins.push_back({trend.GetBinMin(b), trend.GetBinMean(b), trend.GetBinMax(b)});
  for (const THeartRateTrend::Extreme* e :
       {&trend.HRMin(), &trend.HRMax(), &trend.RRMin(), &trend.RRMax(), &trend.NNMin(), &trend.NNMax(),
        &trend.SinusMin(), &trend.SinusMax()})
    shown.extremes.push_back({e->value, e->position, e->beat});
  return shown;
}

// The extremes the document holds, as the summary and the reports read them, and whether valid.
using Stored = std::pair<std::array<int32_t, TRecordingData::kExtremeValues>, int>;
Stored StoredExtremes(const CZK470Doc& doc) { return {doc.GetExtremes(), doc.GetExtremesValid()}; }

// An opened ten-minute recording of the mixed beats, rates averaged over four intervals.
class HeartRateTrendCache : public doctest::DocFixture {
 protected:
  void SetUp() override {
    DocFixture::SetUp();
    doctest::RecordingContent content;
    content.beats = TrendTestBeats();
    ASSERT_TRUE(doc_->OnOpenDocument(doctest::WriteRecording(clock_, Base("00001"), content, 10)));
    doc_->GetSettings().SetInt(SettingKey::kHeartrateTrendAverage, 0);
  }

  // A trend computed afresh on the document as it is, and the extremes that leaves in it.
  std::pair<Shown, Stored> Fresh(int bin_seconds = kBinSeconds) {
    THeartRateTrend trend(*doc_);
    trend.Compute(bin_seconds);
    return {ShownBy(trend), StoredExtremes(*doc_)};
  }
};

TEST_F(HeartRateTrendCache, KeptTrendEqualsAFreshOneAfterEveryChange) {
  struct Case {
    const char* name;
    std::function<void(CZK470Doc&)> change;
    int bin_seconds = kBinSeconds;
  };
  const Case cases[] = {
      {"a normal beat relabelled artefact",
       [](CZK470Doc& doc) { doc.GetQRSList().SetClass(120, kClassArtefact); }},
      {"a beat deleted", [](CZK470Doc& doc) { doc.GetQRSList().RemoveAt(300); }},
      {"a beat moved",
       [](CZK470Doc& doc) {
         doc.GetQRSList().ElementAt(310)->SetPosition(doc.GetQRSList().GetAt(310).GetPosition() + 30);
       }},
      {"a beat inserted by hand ahead of the analysed ones",
       [](CZK470Doc& doc) { doc.GetQRSList().InsertAt(0, TQRSComplex(0, kClassNormal, kPriorInserted)); }},
      {"markers added",
       [](CZK470Doc& doc) {
         for (int32_t at = 5050; at < 60000; at += 5000)
           doc.GetRecordingData().recorder_markers.push_back(at);
       }},
      {"the averaging count",
       [](CZK470Doc& doc) { doc.GetSettings().SetInt(SettingKey::kHeartrateTrendAverage, 1); }},
      {"another bin length", [](CZK470Doc&) {}, 2 * kBinSeconds}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(doc_->OnOpenDocument(Base("00001") + ".QRS"));
    doc_->GetSettings().SetInt(SettingKey::kHeartrateTrendAverage, 0);
    const Shown before = ShownBy(*doc_->GetHeartRateTrend(kBinSeconds));
    c.change(*doc_);
    const auto [fresh, stored] = Fresh(c.bin_seconds);
    ASSERT_NE(fresh, before) << "the change must show in the trend";
    EXPECT_EQ(ShownBy(*doc_->GetHeartRateTrend(c.bin_seconds)), fresh);
    EXPECT_EQ(StoredExtremes(*doc_), stored);
  }
}

TEST_F(HeartRateTrendCache, UnchangedTheKeptTrendIsHandedOutAndStoresItsExtremesAsAComputeWould) {
  const std::shared_ptr<const THeartRateTrend> kept = doc_->GetHeartRateTrend(kBinSeconds);
  // Another pass stored its own extremes meanwhile, one of them naming a beat no longer there.
  const auto other_pass = [this] {
    doc_->SetHRMin(1, SamplePos{0}, 0, 2);
    doc_->SetNNMax(1, SamplePos{0}, 5, 2);
    doc_->SetExtremesValid(0);
  };
  other_pass();
  EXPECT_EQ(doc_->GetHeartRateTrend(kBinSeconds), kept);
  const Stored after_kept = StoredExtremes(*doc_);
  other_pass();
  EXPECT_EQ(after_kept, Fresh().second);
}

}  // namespace
