#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "core/resource_packs.h"
#include "document/context_guard.h"
#include "document/recording_data.h"
#include "document/settings_store.h"
#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "reports/print_part_table.h"
#include "reports/printer_base.h"
#include "reports/report_fixture.h"
#include "reports/reports_context.h"
#include "trends/report_values.h"

namespace testsupport {

// The document a test prints the whole report from: the program's resources in one language,
// dates and values printed in that language, colour printing, and the planted recording of 26
// hours (more than a day, so that hour labels name their day) with a fixed birth date. Owns the
// document and what it reads (clock, profile) and puts the process-wide state back when it goes.
class WholeReportDocument {
 public:
  WholeReportDocument() = default;
  WholeReportDocument(const WholeReportDocument&) = delete;
  WholeReportDocument& operator=(const WholeReportDocument&) = delete;
  ~WholeReportDocument() {
    doc_.reset();
    SetMonochromePrinting(false);
    SetPrintLocale(nullptr);
    platform::Resources().Reset();
  }

  // Fails the test fatally when the pack is missing or the recording does not open: call it with
  // ASSERT_NO_FATAL_FAILURE.
  void Open(std::string_view pack_name) {
    platform::Resources().Reset();
    InstallProgramResources();
    const platform::ResourcePack* pack = FindLanguagePack(pack_name);
    ASSERT_NE(pack, nullptr) << pack_name;
    platform::Resources().SetLanguagePack(pack);
    platform::Resources().UseLanguageResources();
    // Dates and times as the program prints them: in the pack's language, on every part of a page.
    SetPrintLocale(nullptr);
    SetReportValuesLocale(nullptr);
    SetMonochromePrinting(false);
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
    ASSERT_TRUE(reporttest::planted::OpenPlantedRecording(*doc_, 26));
    // The planted patient's default birth date is the day the test runs.
    doc_->GetPatientData().birth_date = {0, 25569.0};  // 01.01.1970
  }

  // Every part of the report switched on, full disclosure printing its ECG page after page with
  // its times only.
  void SwitchOnEveryPart() {
    for (const TPrintPartRow& row : PrintPartTable())
      if (row.user_switch) doc_->GetSettings().SetInt(*row.user_switch, 1);
    for (auto& day : doc_->GetRecordingData().fd_day_switches) day = 0;
  }

  CZK470Doc& doc() { return *doc_; }
  const CZK470Doc& doc() const { return *doc_; }
  const platform::Clock& clock() const { return clock_; }

 private:
  ContextGuard context_;
  platform::ManualClock clock_{{2026, 3, 4, 14, 5, 9, 0}};
  platform::MemoryProfileStore profile_;
  std::unique_ptr<CZK470Doc> doc_;
};

}  // namespace testsupport
