/*
 * Shows the print option sheet and two further dialogs as real Qt widgets and saves pictures of
 * them, the sheet in English and in German. Each test hands over its steps first and then enters
 * DoModal, which blocks until a step ends the dialog, so pictures and measurements are taken while
 * the widgets exist. One test also checks the geometry and texts of the half-hour check boxes on a
 * 12-hour clock. The option pages are built from a document that the fixture gives a start time
 * and a length.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/monitor_log.h"
#include "dialogs/monitor_record_dlg.h"
#include "dialogs/narrative_test_data_dlg.h"
#include "document/document_context.h"
#include "document/raw_ecg_data.h"
#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "qt/dialog_host_test.h"
#include "qt/screenshot.h"
#include "reports/dialogs/print_option_pages.h"
#include "support/screen_grab.h"
#include "support/sheet_shots.h"
#include "win/messages.h"
#include "win/property_sheet.h"
#include "win/win_strings.h"

namespace qthost {
namespace {

constexpr platform::StringEntry kEnglishTitle[] = {
    {TPrintOptionPages::kFullDisclosureTitleId, "Full disclosure:"}};
constexpr platform::StringEntry kGermanTitle[] = {{TPrintOptionPages::kFullDisclosureTitleId, "Voll-EKG:"}};

// The print option pages and the two test dialogs as real widgets, for a reviewer's pictures.
class PrintDialogsQtTest : public testing_support::DialogHostTest {
 protected:
  // The shared context is reset before the base class and the document are set up, and again in
  // ReleaseAfterHosts, so that the display channels chosen here do not carry over into another
  // test.
  void SetUp() override {
    document::Context().Reset();
    DialogHostTest::SetUp();
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
    doc_->GetRecordingData().start_time.days = 0.375;  // 09:00
    // 1800 minutes are 30 hours, so with the start at 09:00 the recording ends at 15:00 on the
    // next day.
    doc_->GetRawECGData()->SetWholeMinutes(1800);
    document::Context().g_DisplayChannels.Assign(std::vector<int32_t>{0, 1});
  }
  void AddResources(platform::ResourcePack& pack) override {
    AddPrintOptionPageResources(pack);
    AddMonitorRecordDlgResources(pack);
    AddNarrativeTestDataResources(pack);
    pack.AddStrings(kEnglishTitle);
  }
  // A language pack is a local of the test that installed it, so the resources must let go of it
  // here. The document is then released before the main window is destroyed.
  void ReleaseBeforeWindows() override {
    platform::Resources().SetLanguagePack(nullptr);
    doc_.reset();
    main_.DestroyWindow();
  }
  void ReleaseAfterHosts() override { document::Context().Reset(); }

  // Saves the window's picture and checks that texts reached it.
  void Shoot(win::Window& dialog, const std::string& name) {
    testsupport::ShootWidget(dialogs_->WidgetOf(dialog), name, 50);
  }

  win::Window main_;
  platform::ManualClock clock_{platform::LocalDateTime{2024, 3, 5, 10, 0, 0, 0}};
  platform::MemoryProfileStore profile_;
  platform::FixedLocale locale_{platform::FixedLocale::Kind::k24Hour};
  std::unique_ptr<CZK470Doc> doc_;
};

TEST_F(PrintDialogsQtTest, ScreenshotsOfThePrintOptionSheetInBothLanguages) {
  platform::ResourcePack german("ZK470Ger");
  AddPrintOptionPageResources(german);
  win::AddWindowSystemResources(german);
  german.AddStrings(kGermanTitle);
  // English comes first, because the pack installed in the German pass stays in place until the
  // fixture removes it.
  for (const bool in_german : {false, true}) {
    SCOPED_TRACE(in_german ? "German" : "English");
    if (in_german) {
      platform::Resources().SetLanguagePack(&german);
      platform::Resources().UseLanguageResources();
    }
    doc_->GetRecordingData().fd_day_switches = {1, 1, 1};
    // Declared before the sheet and so destroyed after it; the sheet is filled with pages that
    // come from this object.
    TPrintOptionPages pages(*doc_, &locale_);
    win::PropertySheet sheet(std::string(in_german ? "Druckoptionen" : "Print options"), &main_);
    sheet.SetApplyButton(false);
    sheet.AddPage(pages.TemplatesPage());
    sheet.AddPage(pages.SamplesPage());
    for (win::PropertyPage* day : pages.FullDisclosurePages()) sheet.AddPage(*day);
    sheet.AddPage(pages.UserPage());
    // The steps have to be handed over before DoModal, which does not return until they have
    // closed the sheet.
    Steps(testsupport::ShootEveryPage(
        in_german ? "print_options_de" : "print_options", sheet.GetPageCount(),
        [this](win::Window& shown, const std::string& name) { Shoot(shown, name); }));
    EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
    // Lets Qt work through events still queued from this sheet before the next language's sheet
    // opens.
    QCoreApplication::processEvents();
  }
}

// How the half hours of a full disclosure page stand: boxes whose text is cut, boxes over the
// frame of the half hours, texts without a 12-hour designator; -1 each where the page shows none.
struct HalfHoursSeen {
  int cut = -1;
  int over = -1;
  int without_designator = -1;
};

// Counts the boxes that break each rule. If the page has no widget, does not hold exactly one
// group box, or lacks a check box, the result keeps its -1 values; the test expects 0, so a page
// that was not really shown cannot pass.
HalfHoursSeen SeeHalfHours(DialogHost& dialogs, TPrintFullDlg& page) {
  HalfHoursSeen seen;
  QWidget* shown = dialogs.WidgetOf(page);
  const QList<QGroupBox*> groups = shown != nullptr ? shown->findChildren<QGroupBox*>() : QList<QGroupBox*>();
  if (groups.size() != 1) return seen;
  const QRect frame = groups.front()->geometry();
  seen = {0, 0, 0};
  for (int i = 0; i < TPrintFullDlg::kHalfHours; ++i) {
    auto* box =
        qobject_cast<QCheckBox*>(dialogs.WidgetOf(*page.GetDlgItem(TPrintFullDlg::kFirstHalfHourId + i)));
    if (box == nullptr) return {};
    seen.without_designator += box->text().endsWith("AM") || box->text().endsWith("PM") ? 0 : 1;
    // The text needs its full width; a narrower box cuts it.
    seen.cut += box->width() < box->sizeHint().width() ? 1 : 0;
    // A widget's own position is relative to its parent, so the corner is mapped to the page
    // before it is compared with the frame.
    const QRect place(box->mapTo(shown, QPoint(0, 0)), box->size());
    // The last pixels at the frame's border already count as over it: with the frame's right edge
    // at 200, a box that ends at 199 is counted and one that ends at 198 is not.
    seen.over += place.right() >= frame.right() - 1 || place.bottom() >= frame.bottom() - 1 ? 1 : 0;
  }
  qthost::testing_support::SaveScreenshot(shown->grab().toImage(), "print_full_12_hour");
  return seen;
}

// On a 12-hour clock every half hour's time ("08:00 AM") shows whole beside its mark, and the
// last column stays inside the frame of the half hours, as the page's widgets stand.
TEST_F(PrintDialogsQtTest, TwelveHourHalfHoursShowWholeInsideTheirFrame) {
  platform::FixedLocale twelve(platform::FixedLocale::Kind::k12Hour);
  doc_->GetRecordingData().fd_day_switches = {1, 0, 0};
  TPrintOptionPages pages(*doc_, &twelve);
  win::PropertySheet sheet("Print options", &main_);
  sheet.SetApplyButton(false);
  TPrintFullDlg& page = pages.FullDisclosure(0);
  sheet.AddPage(page);
  HalfHoursSeen seen;
  // The first step lets pending window messages and Qt events run, so that the boxes are measured
  // in their final places. `seen` lives outside the steps, so the counts are still there once the
  // sheet is closed.
  Steps({[&] {
           win::Windows().RunPending();
           QCoreApplication::processEvents();
           seen = SeeHalfHours(*dialogs_, page);
         },
         [&] { sheet.EndDialog(win::kIdCancel); }});
  EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
  EXPECT_EQ(seen.without_designator, 0);
  EXPECT_EQ(seen.cut, 0) << "half hours whose time is cut";
  EXPECT_EQ(seen.over, 0) << "half hours over the group's frame";
}

TEST_F(PrintDialogsQtTest, ScreenshotOfTheMonitorRecordDialog) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zk470_print_dialogs_qt";
  std::filesystem::create_directories(dir);
  TMonitorRecord record;
  record.first = {12, 34, 56, 78, 90, 11, 22, 33};
  record.value_a = -2;
  record.value_b = 40;
  record.value_c = 0.05;
  record.second = {1, 2, 3, 4, 5, 6, 7, 8};
  record.last = 9;
  {
    // The block ends the life of this log before the same file is opened again for the dialog
    // below.
    TMonitorLog log(dir / "demo.QRS", true);
    log.AddRecord(record);
  }
  {
    TMonitorLog log(dir / "demo.QRS", false);
    TMonitorRecordDlg dialog(&main_, &log, 0);
    Steps({[&] {
             win::Windows().RunPending();
             QCoreApplication::processEvents();
             Shoot(dialog, "monitor_record_dialog");
           },
           [&] { dialog.EndDialog(win::kIdOk); }});
    EXPECT_EQ(dialog.DoModal(), win::kIdOk);
  }
  // The dialog and its log are out of scope by now, so nothing in this test still uses the folder.
  std::filesystem::remove_all(dir);
}

TEST_F(PrintDialogsQtTest, ScreenshotOfTheNarrativeTestDataDialog) {
  TNarrativeTestDataDlg dialog(&main_);
  dialog.record.channel_count = 2;
  dialog.record.first_name = "Anna";
  dialog.record.last_name = "Muster";
  dialog.record.birth_date = {0, 25000.0};
  dialog.record.sex = 1;
  dialog.record.height = "172";
  dialog.record.height_unit = "cm";
  dialog.record.weight_unit = "kg";
  dialog.record.length_minutes = 1440;
  // The second step sends the dialog its own cancel command instead of calling EndDialog, so the
  // expected kIdCancel comes from the dialog's handling of that command.
  Steps({[&] {
           win::Windows().RunPending();
           QCoreApplication::processEvents();
           Shoot(dialog, "narrative_test_data_dialog");
         },
         [&] { dialog.SendMessage(win::kWmCommand, TNarrativeTestDataDlg::kCancelId); }});
  EXPECT_EQ(dialog.DoModal(), win::kIdCancel);
}

}  // namespace
}  // namespace qthost
