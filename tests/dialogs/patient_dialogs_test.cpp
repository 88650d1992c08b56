/*
 * Drives the patient sheet and the recording browser as real Qt widgets, saving screenshots and
 * checking what the pixels, labels and keys do, and then tests the icon list and the audio queues
 * on their own. The dialog tests share a fixture that builds a document on a temporary folder with
 * a fixed clock and locale. Each one queues its steps first and then calls DoModal(), which runs
 * them while the dialog is open; the last step has to close the dialog. Results gathered inside
 * the steps are compared after DoModal() returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/date_time_text.h"
#include "dialogs/dialog_resources.h"
#include "dialogs/patient_dialog_resources.h"
#include "dialogs/patient_property_sheet.h"
#include "dialogs/record_property_page.h"
#include "dialogs/recording_browser_dlg.h"
#include "document/document_context.h"
#include "document/record_format.h"
#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "platform/worker.h"
#include "qt/canvas_host.h"
#include "qt/dialog_host_test.h"
#include "qt/event_pump.h"
#include "qt/image_canvas.h"
#include "qt/qt_audio.h"
#include "qt/qt_dialog.h"
#include "qt/qt_test_app.h"
#include "qt/screenshot.h"
#include "support/test_files.h"
#include "win/image_list.h"
#include "win/prompt.h"
#include "win/win_strings.h"

namespace qthost {
namespace {

// The patient sheet and the recording browser as real widgets, for a reviewer's screenshots.
class PatientDialogsTest : public testing_support::DialogHostTest {
 protected:
  // The global context is cleared and the dialog locale set before the base class starts the
  // hosts, and the document is built last. Its home and data directory both point to the temporary
  // folder, so a test sees just the files it wrote itself.
  void SetUp() override {
    document::Context().Reset();
    dialogs::SetDialogLocale(&locale_);
    DialogHostTest::SetUp();
    SettingsDefaults defaults;
    defaults.home = folder_.Path().string();
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_, defaults);
    doc_->SetDataDirectory(folder_.Path().string());
  }
  void AddResources(platform::ResourcePack& pack) override { AddPatientDialogResources(pack); }
  // Drops the document while the window system is still there, and clears the dialog locale
  // because that pointer refers to the fixture's own locale_.
  void ReleaseBeforeWindows() override {
    doc_.reset();
    dialogs::SetDialogLocale(nullptr);
  }
  void ReleaseAfterHosts() override { document::Context().Reset(); }

  platform::FixedLocale locale_{platform::FixedLocale::Kind::k24Hour};
  // The document is constructed with clock_ and profile_, so both are declared before doc_ and
  // outlive it.
  platform::ManualClock clock_{platform::LocalDateTime{2024, 3, 5, 10, 0, 0, 0}};
  platform::MemoryProfileStore profile_;
  std::unique_ptr<CZK470Doc> doc_;
  testsupport::TempFolder folder_{"qt_patient"};
};

TEST_F(PatientDialogsTest, ScreenshotsOfTheSixSheetPages) {
  // These are references into the document, so the sheet and the document see the same values.
  TPatientData& p = doc_->GetPatientData();
  p.first_name = "Anna";
  p.surname = "Meier";
  p.patient_id = "4711";
  p.address = "Lindenstrasse 12\r\n8000 Zürich";
  p.telephone = "044 123 45 67";
  p.birth_date = document::ToOleDateTime({1950, 8, 17});
  p.sex = 1;
  p.height = 168;
  p.weight = 62.5;
  p.station = "B2";
  p.referring_address = "Dr. med. H. Weber\r\nBahnhofstrasse 3\r\n8001 Zürich";
  TRecordingData& r = doc_->GetRecordingData();
  r.start_date = document::OleDateOnly({2024, 3, 4});
  r.start_time = document::OleTimeOnly({1970, 1, 1, 9, 12, 0});
  // The thresholds are indices into the page's tables and not rates or seconds; a minimum duration
  // of index 3, for example, is displayed as 1 minute.
  r.bradycardia_threshold = 4;
  r.tachycardia_threshold = 7;
  r.pause_threshold = 2;
  r.sves_prematurity = 3;
  r.arrhythmia_deviation = 3;
  r.arrhythmia_min_duration = 3;
  r.analysing_program = "ZK-470 2.04";
  r.analysis_engine = "  Olvek 1.78";
  r.analysis_time = document::ToOleDateTime({2024, 3, 5, 8, 41, 17});
  r.st_point_distance = 60;
  r.st_channel_analysed = {1, 1};
  // The limits are held in tenths, so 15 is displayed as 1.5.
  r.st_depression_limit = {15, 15};
  // The analysed channels live in the global context and not in the recording, so they must be set
  // before the recording page builds its texts.
  document::Context().g_AnalysisChannels.Assign(std::vector<int32_t>{0, 1});
  document::Context().g_STChannels.Assign(std::vector<int32_t>{0, 1});
  r.assignment_heading = "Palpitations at night";
  r.assignment_text = "24-hour recording after a syncope on 2 March.";
  r.medication = "Metoprolol 50 mg";
  r.diagnosis = "Sinus rhythm throughout, mean rate 71/min. Isolated VES (412), no pauses.";
  r.hrv_window_start = document::OleTimeOnly({1970, 1, 1, 22, 0, 0});
  r.hrv_window_end = document::OleTimeOnly({1970, 1, 1, 6, 0, 0});

  CPatientPropertySheet sheet(nullptr, p, r, doc_.get(), "");
  sheet.SetApplyButton(false);
  const char* names[] = {"1_patient", "2_recording", "3_assignment", "4_diagnosis", "5_hrv_time", "6_letter"};
  std::vector<std::function<void()>> steps;
  // Each page takes two steps, one to switch and one to grab, so the host can bring the new page
  // up in between. The lambdas run after this loop has ended, which is why page is captured by
  // value; what they capture by reference lasts until the end of the test.
  for (int page = 0; page < 6; ++page) {
    steps.push_back([&, page] { EXPECT_TRUE(sheet.SetActivePage(page)); });
    steps.push_back([&, page] {
      QWidget* window = dialogs_->WidgetOf(sheet);
      ASSERT_NE(window, nullptr);
      testing_support::SaveScreenshot(*window, std::string("patient_sheet_") + names[page]);
    });
  }
  steps.push_back([&] { sheet.PressButton(win::kIdCancel); });
  Steps(std::move(steps));
  EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
  // Looks for the files themselves, since a step that stopped early would leave a page without its
  // picture.
  for (const char* name : names) {
    EXPECT_TRUE(std::filesystem::exists(testing_support::ScreenshotDir() /
                                        (std::string("patient_sheet_") + name + ".png")))
        << name;
  }
}

// A label of the page that shows its text on one line, as wide as the text: neither wrapped nor
// cut. Its text.
std::string ExpectOneWholeLine(DialogHost& dialogs, win::Window& page, int id) {
  win::Window* control = page.GetDlgItem(id);
  auto* label = control != nullptr ? qobject_cast<QLabel*>(dialogs.WidgetOf(*control)) : nullptr;
  if (label == nullptr) {
    // Reports with ADD_FAILURE() because the ASSERT macros need a function returning void. The
    // empty text still gives the caller one entry per label.
    ADD_FAILURE() << "no label " << id;
    return {};
  }
  const std::string text = label->text().toStdString();
  // The text's advance must fit the width and the font's height must fit the contents, which
  // together rule out a cut line in either direction.
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width()) << text;
  EXPECT_GE(label->contentsRect().height(), label->fontMetrics().height()) << text;
  return text;
}

// The recording page's last analysis shows its date and its time (with AM or PM) whole, each on
// one line: a sheet of the size it opens at, reached from the patient page by Ctrl+Tab.
TEST_F(PatientDialogsTest, TheLastAnalysisShowsItsDateAndTimeWhole) {
  TPatientData& p = doc_->GetPatientData();
  TRecordingData& r = doc_->GetRecordingData();
  r.analysing_program = "ZK-470 2.04";
  r.analysis_time = document::ToOleDateTime({2026, 12, 14, 19, 32, 27});
  CPatientPropertySheet sheet(nullptr, p, r, doc_.get(), "");
  sheet.SetApplyButton(false);
  std::vector<std::string> texts;
  Steps({[&] {
           QWidget* window = dialogs_->WidgetOf(sheet);
           ASSERT_NE(window, nullptr);
           // If no widget has the focus, the key goes to the sheet's window instead, so that the
           // shortcut is still delivered.
           QWidget* focus = QApplication::focusWidget();
           QTest::keyClick(focus != nullptr ? focus : window, Qt::Key_Tab, Qt::ControlModifier);
         },
         [&] {
           // The page reached must be the recording page, or the two label ids would be looked up
           // on the wrong page.
           ASSERT_EQ(sheet.GetActiveIndex(), 1);
           win::PropertyPage* page = sheet.GetActivePage();
           for (const int id : {CRecordPropertyPage::kAnalysisDateId, CRecordPropertyPage::kAnalysisTimeId})
             texts.push_back(ExpectOneWholeLine(*dialogs_, *page, id));
           testing_support::SaveScreenshot(*dialogs_->WidgetOf(sheet), "patient_sheet_last_analysis");
           sheet.PressButton(win::kIdCancel);
         }});
  EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
  // Guards texts[1] below, as a step that stopped early leaves the vector short.
  ASSERT_EQ(texts.size(), 2u);
  // Compares minutes and seconds alone, so the check holds whether the hour is written as 19 or as
  // 7 with PM.
  EXPECT_NE(texts[1].find("32:27"), std::string::npos) << texts[1];
}

TEST_F(PatientDialogsTest, ScreenshotOfTheRecordingBrowser) {
  for (const char* name : {"Anna Meier 04-03-2024 09-12 V001-.QRS", "Bert Baum 01-02-2024 08-00 0002-.QRS",
                           "Carl Frei 11-01-2024 14-30 0003-.QRS", "report Meier.PDF", "import.KZT"}) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // browser lists the folder. Its content is a single character; what a row shows has to come
    // from the file's name.
    std::ofstream(folder_.Path() / name) << "x";
  }
  TRecordingBrowserDlg browser(doc_.get(), 61440, 0);
  int rows = 0;
  // Per row as the screen shows it: pixels of the recording trace's red and of the exchange
  // arrows' blue beside the name, and whether the icon's background let the row show through.
  struct Shown {
    int red = 0;
    int blue = 0;
    int mask = 0;
  };
  std::vector<Shown> shown;
  Steps({[&] {
           QWidget* window = dialogs_->WidgetOf(browser);
           ASSERT_NE(window, nullptr);
           rows = browser.List().GetItemCount();
           // Selects the second row, so that the masked background is also checked on a
           // highlighted row.
           browser.List().SelectFromUser({1});
         },
         [&] {
           testing_support::SaveScreenshot(*dialogs_->WidgetOf(browser), "recording_browser");
           auto* tree = dialogs_->WidgetOf(browser)->findChild<QTreeWidget*>();
           ASSERT_NE(tree, nullptr);
           const QImage screen = tree->viewport()->grab().toImage();
           for (int row = 0; row < tree->topLevelItemCount(); ++row) {
             const QRect cell = tree->visualItemRect(tree->topLevelItem(row));
             Shown counts;
             for (int y = cell.top(); y <= cell.bottom(); ++y) {
               // Looks at the first 32 pixels of the row, where the icon is drawn, so the colours
               // of the text do not enter the counts.
               for (int x = cell.left(); x < cell.left() + 32; ++x) {
                 // Removes the alpha byte, as the comparison values hold just red, green and blue.
                 const QRgb c = screen.pixel(x, y) & 0xFFFFFF;
                 counts.red += c == 0xC80000 ? 1 : 0;
                 counts.blue += c == 0x0040C0 ? 1 : 0;
                 counts.mask += c == 0xFF00FF ? 1 : 0;
               }
             }
             shown.push_back(counts);
           }
         },
         [&] { browser.EndDialog(win::kIdOk); }});
  EXPECT_EQ(browser.DoModal(), win::kIdOk);
  EXPECT_EQ(rows, 5);
  // Three recordings, then the PDF report and the KZT file.
  ASSERT_EQ(shown.size(), 5u);
  for (size_t row = 0; row < shown.size(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(shown[row].mask, 0);
    if (row == 1) continue;  // selected: the style may tint its icon
    // Rows 0 to 3 must show the red and row 4 must not, so the PDF report counts with the
    // recordings here. The blue is expected the other way round, in row 4 alone.
    EXPECT_EQ(shown[row].red > 10, row < 4);
    EXPECT_EQ(shown[row].blue > 10, row == 4);
  }
  EXPECT_TRUE(std::filesystem::exists(testing_support::ScreenshotDir() / "recording_browser.png"));
}

// The Open dialog by keys alone, each key sent to the widget that has the focus: Tab reaches the
// list and Down picks its only row; Alt+Down opens "Show"; an empty folder says why Return opens
// nothing and keeps the dialog.
TEST_F(PatientDialogsTest, TheOpenDialogAnswersTheKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    bool opens;
  };
  const Case cases[] = {{"one recording", {"Anna Meier 04-03-2024 09-12 V001-.QRS"}, true},
                        {"an empty folder", {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases use the same folder, so it is emptied first; otherwise the recording of the first
    // case would still be listed in the second.
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
      std::filesystem::remove(entry.path());
    for (const std::string& name : c.files) std::ofstream(folder_.Path() / name) << "x";
    // The log is checked for exactly one message below, so entries of the previous case must go.
    prompt_.ClearLog();
    TRecordingBrowserDlg browser(doc_.get(), 61440, 0);
    QWidget* window = nullptr;
    // Looks up the focus anew for each key, because the key before may have moved it. A failed
    // ASSERT here leaves the helper and not the step that called it.
    const auto key = [&window](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      QWidget* focus = window->focusWidget();
      ASSERT_NE(focus, nullptr);
      QTest::keyClick(focus, k, modifiers);
      // The host follows the window tree's focus from the event loop.
      QCoreApplication::processEvents();
    };
    bool popup_shown = false;
    Steps({[&] {
             window = dialogs_->WidgetOf(browser);
             ASSERT_NE(window, nullptr);
             auto* show = qobject_cast<QComboBox*>(dialogs_->WidgetOf(browser.Filter()));
             ASSERT_NE(show, nullptr);
             // Stops after eight Tabs, so a tab order that misses the combo box ends in a failed
             // check and not in an endless loop.
             for (int i = 0; i < 8 && window->focusWidget() != show; ++i) key(Qt::Key_Tab);
             ASSERT_EQ(window->focusWidget(), show);
             key(Qt::Key_Down, Qt::AltModifier);
             // The popup's state is noted before it is closed again, and checked after the dialog
             // has ended.
             popup_shown = show->view()->isVisible();
             show->hidePopup();
           },
           [&] {
             QWidget* list = dialogs_->WidgetOf(browser.List());
             ASSERT_NE(list, nullptr);
             // The list may hold the focus itself or through a child widget, so either one ends
             // the search.
             for (int i = 0;
                  i < 8 && window->focusWidget() != list && !list->isAncestorOf(window->focusWidget()); ++i)
               key(Qt::Key_Tab);
             key(Qt::Key_Down);
             key(Qt::Key_Return);
           },
           [&] {
             // With a recording in the folder, Return has already ended the dialog and its result
             // must stay. In the empty folder the dialog is still open and has to be cancelled
             // here, or DoModal() would not return.
             if (!browser.Ended()) browser.EndDialog(win::kIdCancel);
           }});
    const int result = browser.DoModal();
    EXPECT_TRUE(popup_shown) << "Alt+Down opens the list of the combo box";
    if (c.opens) {
      EXPECT_EQ(result, win::kIdOk);
      EXPECT_EQ(browser.Results(), std::vector<std::string>{(folder_.Path() / c.files[0]).string()});
      EXPECT_TRUE(prompt_.Log().empty());
    } else {
      EXPECT_EQ(result, win::kIdCancel) << "the dialog stays until the user leaves it";
      ASSERT_EQ(prompt_.Log().size(), 1u);
      EXPECT_EQ(prompt_.Log()[0].text, platform::LoadString(dialogs::ids::kBrowserNothingToOpen));
    }
  }
}

// A list that paints its own rows draws the kind icons masked: the row's colour stays wherever
// an icon has no picture, plain or half-mixed for a selected row.
TEST(MaskedImageList, BackgroundPixelsLeaveWhatLiesBelow) {
  // The mask colour given to the list is the one the expected pixels are tested against below, so
  // both sides agree on what counts as background.
  win::ImageList images(16, 16, kDialogIconMask);
  images.Add(LoadDialogIcon(132));
  // A second load of the same icon serves as the reference for the pixels drawn from the list.
  const gfx::Bitmap icon = LoadDialogIcon(132);
  constexpr gfx::Color kRow = gfx::Rgb(10, 200, 30);
  constexpr gfx::Color kHighlight = gfx::Rgb(0, 0, 120);
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "selected" : "plain");
    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(QColor(gfx::RedOf(kRow), gfx::GreenOf(kRow), gfx::BlueOf(kRow)));
    {
      // The inner block destroys the canvas before the pixels of target are read.
      ImageCanvas canvas(target, QPoint(0, 0), gfx::DeviceInfo{});
      ASSERT_TRUE(images.Draw(canvas, 0, {2, 2}, selected, kHighlight));
    }
    int wrong = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const gfx::Color c = icon.GetPixel(x, y);
        gfx::Color want = c == kDialogIconMask ? kRow : c;
        if (selected && c != kDialogIconMask) {
          // Each channel is the integer mean of icon and highlight: a blue of 200 over the
          // highlight's 120 gives 160, and a red of 255 over 0 gives 127. Background pixels keep
          // the row's colour even when selected.
          want = gfx::Rgb(static_cast<uint8_t>((gfx::RedOf(c) + gfx::RedOf(kHighlight)) / 2),
                          static_cast<uint8_t>((gfx::GreenOf(c) + gfx::GreenOf(kHighlight)) / 2),
                          static_cast<uint8_t>((gfx::BlueOf(c) + gfx::BlueOf(kHighlight)) / 2));
        }
        // The icon was drawn at (2, 2), so icon pixel (0, 0) is found at (2, 2) in the target.
        const QRgb got = target.pixel(x + 2, y + 2);
        if (gfx::Rgb(static_cast<uint8_t>(qRed(got)), static_cast<uint8_t>(qGreen(got)),
                     static_cast<uint8_t>(qBlue(got))) != want) {
          ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(WaveOutQueue, HandsEachBufferBackOnceItsBytesAreTakenAndFillsWithSilence) {
  std::vector<sound::WaveHeader*> done;
  WaveOutQueue queue([&](sound::WaveHeader* h) { done.push_back(h); }, 0x80);
  uint8_t a[3] = {1, 2, 3};
  uint8_t b[2] = {4, 5};
  sound::WaveHeader ha{a, 3};
  sound::WaveHeader hb{b, 2};
  queue.Write(&ha);
  queue.Write(&hb);
  char out[4];
  // Four bytes take all three of the first buffer and one of the second. The first header is
  // handed back at once, while the second still has a byte left and stays queued.
  EXPECT_EQ(queue.Read(out, 4), 4);
  EXPECT_EQ(std::vector<char>(out, out + 4), (std::vector<char>{1, 2, 3, 4}));
  EXPECT_EQ(done, std::vector<sound::WaveHeader*>{&ha});
  std::vector<sound::WaveHeader*> returned;
  queue.Reset(returned);
  EXPECT_EQ(returned, std::vector<sound::WaveHeader*>{&hb});  // partly played: back through Reset only
  // With the queue empty, a read still delivers the full length, filled with the silence value
  // from the constructor; for unsigned 8-bit sound that is the middle level 0x80, not 0.
  EXPECT_EQ(queue.Read(out, 2), 2);
  EXPECT_EQ(static_cast<uint8_t>(out[0]), 0x80);
  EXPECT_EQ(done.size(), 1u);
}

TEST(WaveInQueue, FillsBuffersInTurnAndReturnsAPartlyFilledOneOnReset) {
  std::vector<sound::WaveHeader*> done;
  WaveInQueue queue([&](sound::WaveHeader* h) { done.push_back(h); });
  uint8_t a[2];
  uint8_t b[4];
  sound::WaveHeader ha{a, 2};
  sound::WaveHeader hb{b, 4};
  queue.Add(&ha);
  queue.Add(&hb);
  const char recorded[3] = {7, 8, 9};
  // Three bytes fill the first buffer with 7 and 8 and put 9 into the second, which stays queued
  // with one of its four bytes used.
  queue.Take(recorded, 3);
  EXPECT_EQ(done, std::vector<sound::WaveHeader*>{&ha});
  EXPECT_EQ(ha.bytes_recorded, 2u);
  std::vector<sound::WaveHeader*> returned;
  queue.Reset(returned);
  EXPECT_EQ(returned, std::vector<sound::WaveHeader*>{&hb});
  // The count tells the owner how much of a returned buffer is valid; the other three bytes of b
  // were not written.
  EXPECT_EQ(hb.bytes_recorded, 1u);
  EXPECT_EQ(b[0], 9);
}

TEST(QtAudioBackend, OpensTheDefaultOutputOrSaysThereIsNone) {
  testing_support::TestApp();
  QtAudioBackend backend;
  std::unique_ptr<sound::WaveOutDevice> device;
  sound::WaveFormatEx compressed;
  compressed.format_tag = 2;
  // The format is refused whether or not the machine has an output, so this check comes before the
  // branch on the device.
  EXPECT_EQ(backend.OpenWaveOut(
                compressed, [](sound::WaveHeader*) {}, device),
            sound::kWaveBadFormat);
  // Plain PCM, one channel, 16000 samples a second at 8 bits: one byte per frame and so 16000
  // bytes a second.
  sound::WaveFormatEx voice{1, 1, 16000, 16000, 1, 8, 0};
  const sound::MmResult result = backend.OpenWaveOut(
      voice, [](sound::WaveHeader*) {}, device);
  // A machine without sound output is a valid place to run this test: the open must then report
  // one of two errors and leave device null.
  if (!QtAudioBackend::HasOutputDevice()) {
    // No server at all, or one without an output.
    EXPECT_TRUE(result == QtAudioBackend::kMmNoServer || result == sound::kMmNoDriver) << result;
    EXPECT_EQ(device, nullptr);
    return;
  }
  ASSERT_EQ(result, sound::kMmNoError);
  std::vector<sound::WaveHeader*> returned;
  EXPECT_EQ(device->Reset(returned), sound::kMmNoError);
  EXPECT_EQ(device->Close(), sound::kMmNoError);
}

}  // namespace
}  // namespace qthost
