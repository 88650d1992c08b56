/*
 * Opens one shared day-long recording in a fresh document for each test and renders a built-in
 * layout over it to an image. SetUp prepares the window system, texts, locale and document; Show
 * then creates the layouts and the view, runs pending window work and renders. Close undoes Show,
 * and TearDown runs it before releasing the document the view points to. Save needs a Show that
 * has succeeded.
 */
#include "day_recording.h"

#include "layouts/default_layouts.h"
#include "support/test_files.h"
#include "support/test_recordings.h"

namespace trendtest {

const std::filesystem::path& DayRecordingPath() {
  // The folder is declared first because the path is built inside it; statics are destroyed in
  // reverse order, so it also outlives the path.
  static const testsupport::TempFolder folder("day_recording");
  static const std::filesystem::path qrs =
      coretest::MakeAnalysedRecording(folder.Path() / "00001", 24 * 60, 2);
  return qrs;
}

void DayScreenTest::SetUp() {
  win::Windows().Reset();
  host_ = std::make_unique<qthost::testing_support::ScreenHost>();
  win::Windows().SetClock(&clock_);
  document::AddDocumentTexts(platform::Resources().ExePack());
  AddViewResources(platform::Resources().ExePack());
  AddTrendResources(platform::Resources().ExePack());
  platform::Resources().ExePack().AddStrings(kSharedScaleStrings);
  SetTimeAxisLocale(&locale_);
  doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
  ASSERT_TRUE(doc_->OnOpenDocument(DayRecordingPath().string()));
  doc_->SetSpanLength(doc_->GetRecordingMinutes());
  doc_->SetSpanStartMs(Millis{0});
  doc_->SetSpanEndMs(Millis{doc_->GetRecordingMinutes() * 60000});
  doc_->SetCurrentPosition(Millis{10 * 3600 * 1000});
}

void DayScreenTest::TearDown() {
  Close();
  doc_.reset();
  SetTimeAxisLocale(nullptr);
  win::Windows().SetClock(nullptr);
  host_.reset();
  platform::Resources().Reset();
}

QImage DayScreenTest::Show(int layout, int width, int height) {
  Close();
  if (!CreateDefaultLayouts(ScreenFactories())) return {};
  view_ = std::make_unique<LayoutView>(doc_.get(), layout);
  if (!view_->Create(nullptr, {0, 0, width, height}, win::kWsVisible)) return {};
  win::Windows().RunPending();
  return host_->Render(*view_);
}

void DayScreenTest::Save(const std::string& name) { host_->SaveScreen(*view_, name); }

void DayScreenTest::Close() {
  if (view_) view_->DestroyWindow();
  view_.reset();
  DeleteDefaultLayouts();
}

}  // namespace trendtest
