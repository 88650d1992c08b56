// File Open and the patient command as the Qt host shows them offscreen: the main frame with the
// recording browser over it, then with the patient sheet on the opened recording, saved as PNG
// files under the build folder for a reviewer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/qt_app_fixture.h"
#include "core/core_command_ids.h"
#include "core/core_ids.h"
#include "core/dialogs/options_sheet.h"
#include "core/splash_window.h"
#include "dialogs/patient_property_sheet.h"
#include "dialogs/recording_browser_dlg.h"
#include "qt/screenshot.h"
#include "support/screen_grab.h"
#include "support/test_recordings.h"
#include "win/command_target.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;
namespace ids = core_ids;

class OpenAndPatientScreenshotTest : public ScreenshotTest {
 protected:
  // Runs step on the dialog of type T once it is shown. Modal loops run Qt's event loop here, so
  // the dialog is looked for from a Qt timer, every 10 ms for a few seconds; a dialog that never
  // shows fails the test and ends the loops.
  template <typename T>
  void WhenShown(std::function<void(T&)> step, int tries = 500) {
    QTimer::singleShot(10, [this, step = std::move(step), tries]() mutable {
      for (win::Window* window : win::Windows().TopLevelWindows()) {
        auto* found = dynamic_cast<T*>(window);
        if (found != nullptr && found->IsWindowVisible() && dialog_host_->WidgetOf(*found) != nullptr) {
          QCoreApplication::processEvents();
          step(*found);
          return;
        }
      }
      if (tries > 0) {
        WhenShown<T>(std::move(step), tries - 1);
      } else {
        ADD_FAILURE() << "the dialog was not shown";
        win::Windows().PostQuitMessage(1);
      }
    });
  }

  // The main frame's client area with the dialog drawn over it where it stands on the screen.
  QImage FrameWith(const win::Window& dialog) {
    const QImage* frame = canvas_host_->BackingStore(Frame());
    QWidget* widget = dialog_host_->WidgetOf(dialog);
    if (frame == nullptr || widget == nullptr) return {};
    widget->ensurePolished();
    QCoreApplication::processEvents();
    QImage picture = frame->convertToFormat(QImage::Format_RGB32);
    const gfx::Point origin = Frame().ClientToScreen(gfx::Point{0, 0});
    const gfx::Rect place = dialog.GetWindowRect();
    QPainter painter(&picture);
    painter.drawImage(QPoint(place.left - origin.x, place.top - origin.y), widget->grab().toImage());
    painter.end();
    return picture;
  }

  static std::vector<std::string> LineEditTexts(QWidget& widget) {
    std::vector<std::string> texts;
    for (const QLineEdit* edit : widget.findChildren<QLineEdit*>()) {
      if (edit->isVisible()) texts.push_back(edit->text().toStdString());
    }
    return texts;
  }
};

TEST_F(OpenAndPatientScreenshotTest, BrowserThenPatientSheetOverTheMainFrame) {
  const fs::path data = Folder("home") / "ZK-470" / "Data";
  fs::create_directories(data);
  const fs::path qrs = coretest::MakeSyntheticRecording(data / "00007", 2, {"Eva", "Berg", "55"});
  coretest::MakeSyntheticRecording(data / "00008", 2, {"Carl", "Frei", "56"});
  ASSERT_TRUE(Start({}));
  CSplashWindow::Reset();
  Settle();

  bool browser_shot = false;
  WhenShown<TRecordingBrowserDlg>([&](TRecordingBrowserDlg& browser) {
    win::ListView& list = browser.List();
    ASSERT_EQ(list.GetItemCount(), 2);
    const int row = list.GetItemText(0, 0) == "00007" ? 0 : 1;
    list.SelectFromUser({row});
    QCoreApplication::processEvents();
    const QImage picture = FrameWith(browser);
    ASSERT_FALSE(picture.isNull());
    qthost::testing_support::SaveScreenshot(picture, "main_frame_open_browser");
    browser_shot = true;
    browser.SendMessage(win::kWmCommand, win::kIdOk);
  });
  EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kFileOpen));
  Settle();
  EXPECT_TRUE(browser_shot);
  ASSERT_EQ(Doc().GetPathName(), qrs.string());

  bool sheet_shot = false;
  std::vector<std::string> fields;
  WhenShown<CPatientPropertySheet>([&](CPatientPropertySheet& sheet) {
    QWidget* widget = dialog_host_->WidgetOf(sheet);
    fields = LineEditTexts(*widget);
    const QImage picture = FrameWith(sheet);
    ASSERT_FALSE(picture.isNull());
    qthost::testing_support::SaveScreenshot(picture, "main_frame_patient_sheet");
    sheet_shot = true;
    sheet.PressButton(win::kIdCancel);
  });
  EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kPatientData));
  Settle();
  EXPECT_TRUE(sheet_shot);
  // The patient page as the widgets show it: the recording's patient.
  EXPECT_NE(std::find(fields.begin(), fields.end(), "Eva"), fields.end());
  EXPECT_NE(std::find(fields.begin(), fields.end(), "Berg"), fields.end());
  for (const char* name : {"main_frame_open_browser", "main_frame_patient_sheet"}) {
    EXPECT_TRUE(fs::exists(qthost::testing_support::ScreenshotDir() / (std::string(name) + ".png"))) << name;
  }
}

// The two columns of a field's left edge at its middle, as its window shows them now.
std::array<QRgb, 2> FieldEdge(QWidget& window, const QWidget& field) {
  QCoreApplication::processEvents();
  const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint at = field.mapTo(&window, QPoint(0, field.height() / 2));
  return {image.pixel(at) & 0xFFFFFF, image.pixel(at + QPoint(1, 0)) & 0xFFFFFF};
}

// A field of several lines that holds the keys (Address of the patient, the office's address)
// wears the mark a line field wears, two columns wide, at the smallest size and at full HD; given
// by the labels' keys alone.
TEST_F(OpenAndPatientScreenshotTest, AFieldOfLinesWithTheKeysShowsTheMarkOfALineField) {
  const fs::path qrs = coretest::MakeSyntheticRecording(Folder("rec") / "00007", 2, {"Eva", "Berg", "55"});
  ASSERT_TRUE(Start({qrs.string()}));
  CSplashWindow::Reset();
  Settle();
  const auto keys = [](Qt::Key key, Qt::KeyboardModifiers modifiers, int times = 1) {
    for (int i = 0; i < times; ++i) {
      QWidget* focus = QApplication::focusWidget();
      if (focus != nullptr) QTest::keyClick(focus, key, modifiers);
      QCoreApplication::processEvents();
    }
  };
  const auto field_of_lines = [] { return qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()); };
  for (const std::pair<int, int>& size : {std::pair{1000, 700}, std::pair{1920, 1080}}) {
    const int width = size.first;
    const int height = size.second;
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    Frame().MoveWindow({0, 0, width, height});
    Settle();
    std::optional<std::array<QRgb, 2>> line_mark;
    WhenShown<CPatientPropertySheet>([&](CPatientPropertySheet& sheet) {
      QWidget* window = dialog_host_->WidgetOf(sheet);
      keys(Qt::Key_P, Qt::AltModifier);
      auto* phone = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      ASSERT_NE(phone, nullptr) << "Alt+P gave the phone field no keys";
      line_mark = FieldEdge(*window, *phone);
      keys(Qt::Key_A, Qt::AltModifier);
      QPlainTextEdit* address = field_of_lines();
      ASSERT_NE(address, nullptr) << "Alt+A gave the address no keys";
      const std::array<QRgb, 2> held = FieldEdge(*window, *address);
      char name[64];
      std::snprintf(name, sizeof name, "keys_in_the_address_%dx%d", width, height);
      qthost::testing_support::SaveScreenshot(window->grab().toImage(), name);
      keys(Qt::Key_P, Qt::AltModifier);
      const std::array<QRgb, 2> left = FieldEdge(*window, *address);
      EXPECT_EQ(held, *line_mark) << "the address's edge is not marked as the phone's";
      EXPECT_GE(testsupport::ContrastRatio(held[1], left[1]), 3.0)
          << "the mark's inner column against the field's ground";
      EXPECT_NE(held[0], left[0]) << "the address's frame stays as it was without the keys";
      sheet.PressButton(win::kIdCancel);
    });
    EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kPatientData));
    Settle();
    ASSERT_TRUE(line_mark) << "no patient sheet";

    bool office_seen = false;
    WhenShown<TOptionsSheet>([&](TOptionsSheet& sheet) {
      QWidget* window = dialog_host_->WidgetOf(sheet);
      // The office's page is the seventh.
      keys(Qt::Key_PageDown, Qt::ControlModifier, 6);
      keys(Qt::Key_A, Qt::AltModifier);
      QPlainTextEdit* office = field_of_lines();
      ASSERT_NE(office, nullptr) << "Alt+A on the office page gave the address no keys";
      office_seen = true;
      EXPECT_EQ(FieldEdge(*window, *office), *line_mark)
          << "the office's edge is not marked as a line field's";
      char name[64];
      std::snprintf(name, sizeof name, "keys_in_the_office_address_%dx%d", width, height);
      qthost::testing_support::SaveScreenshot(window->grab().toImage(), name);
      sheet.PressButton(win::kIdCancel);
    });
    EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kOptions));
    Settle();
    EXPECT_TRUE(office_seen);
  }
}

}  // namespace
}  // namespace apptest
