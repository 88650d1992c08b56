/*
 * Drives the Qt canvas host through the window tree with real widgets and checks both directions:
 * what the tree paints reaches a frame's backing image, and Qt's mouse, key, resize, close and
 * activation events reach the tree as messages or state. PaintedWindow supplies known pixels and a
 * message log; CanvasHostTest installs the host and opens a frame with a child. The pop-up tests
 * queue their keys before the call that opens the pop-up, since that call returns only when the
 * pop-up has closed. The window system is shared by the whole process, so the fixture detaches and
 * resets it after each test.
 */
#include "qt/canvas_host.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "gfx/canvas.h"
#include "platform/clock.h"
#include "platform/worker.h"
#include "qt/event_pump.h"
#include "qt/qt_menu.h"
#include "qt/qt_test_app.h"
#include "qt/screenshot.h"
#include "win/menu.h"
#include "win/messages.h"
#include "win/popup_menu.h"
#include "win/scroll_bar.h"
#include "win/window.h"

namespace qthost {
namespace {

struct Received {
  uint32_t message;
  win::WParam wparam;
  win::LParam lparam;
};

// A window that fills its client area with its colour, draws a black line along its top, and
// keeps every message it receives.
class PaintedWindow : public win::Window {
 public:
  explicit PaintedWindow(gfx::Color fill) : fill_(fill) {}
  void SetFill(gfx::Color fill) { fill_ = fill; }
  std::vector<Received> received;
  int paints = 0;

  // Searches the whole log, so a match may date from the opening of the window; a test that cares
  // about that clears received first.
  bool Got(uint32_t message, win::WParam wparam) const {
    for (const Received& r : received)
      if (r.message == message && r.wparam == wparam) return true;
    return false;
  }
  // Returns the earliest match, or null. The pointer leads into the received vector, which may
  // move its elements when the next message arrives, so read it before sending more input.
  const Received* Find(uint32_t message) const {
    for (const Received& r : received)
      if (r.message == message) return &r;
    return nullptr;
  }

 protected:
  win::LResult WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) override {
    // Logged before the default handling, so a message that destroys the window, such as the
    // close, can still be found afterwards.
    received.push_back({message, wparam, lparam});
    return win::Window::WindowProc(message, wparam, lparam);
  }
  void OnPaint(gfx::Canvas& canvas, const gfx::Rect&) override {
    ++paints;
    canvas.FillSolidRect(GetClientRect(), fill_);
    canvas.MoveTo(0, 0);
    canvas.LineTo(GetClientRect().right, 0);
  }

 private:
  gfx::Color fill_;
};

// Drops the alpha byte, which leaves 0xRRGGBB. The colours given to the canvas hold red in the low
// byte instead, so a fill with 0x0000FF reads back here as 0xFF0000.
uint32_t Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

class CanvasHostTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::TestApp();
    // The pump comes first because the host is built on a reference to it; TearDown releases them
    // in the opposite order.
    pump_ = std::make_unique<EventPump>(win::Windows());
    host_ = std::make_unique<CanvasHost>(win::Windows(), *pump_);
    win::Windows().SetHost(host_.get());
  }
  void TearDown() override {
    // The window system outlives the fixture, so it must not keep pointers to this test's host or
    // to a ManualClock that was a local of the test body. The window members are still alive here,
    // since they go with the fixture object after TearDown.
    win::Windows().SetHost(nullptr);
    win::Windows().SetClock(nullptr);
    host_.reset();
    pump_.reset();
    win::Windows().Reset();
    platform::UiThreadQueue().Reset();
    QCoreApplication::processEvents();
  }

  // A frame at (100, 100) of 200 x 150 with a child at (20, 30) of 100 x 50 in it, shown.
  void Open() {
    // Rectangles are left, top, right, bottom: 300 - 100 gives the width 200. A failed ASSERT
    // returns from Open only, and the calling test goes on.
    ASSERT_TRUE(top_.Create(nullptr, {100, 100, 300, 250}, win::kWsCaption | win::kWsVisible, 0, "Strip"));
    ASSERT_TRUE(child_.Create(&top_, {20, 30, 120, 80}, win::kWsChild | win::kWsVisible, 5));
    // Runs the pending paints, so that the backing image holds both windows before a test reads
    // it.
    win::Windows().RunPending();
  }

  // Store and Widget dereference without a check, so they need a frame that is still open; once it
  // is closed, ask WidgetOf for null instead. Store gives the live image, so a comparison of
  // before and after needs a copy().
  const QImage& Store() { return *host_->BackingStore(top_); }
  QWidget& Widget() { return *host_->WidgetOf(top_); }

  std::unique_ptr<EventPump> pump_;
  std::unique_ptr<CanvasHost> host_;
  PaintedWindow top_{0xFFFFFF};
  // Declared after top_ and therefore destroyed before it, child before parent.
  PaintedWindow child_{0x00FF00};
};

TEST_F(CanvasHostTest, ShowsEachTopLevelWindowWithItsPaintedContent) {
  Open();
  ASSERT_NE(host_->WidgetOf(top_), nullptr);
  EXPECT_EQ(host_->WidgetOf(child_), nullptr);  // children are drawn into their frame
  EXPECT_EQ(Widget().geometry(), QRect(100, 100, 200, 150));
  EXPECT_EQ(Widget().windowTitle().toStdString(), "Strip");
  EXPECT_TRUE(Widget().isVisible());
  EXPECT_EQ(Store().size(), QSize(200, 150));
  EXPECT_EQ(Pixel(Store(), 10, 10), 0xFFFFFFu);
  // Positions in the image are the frame's: (20, 31) is the child's (0, 1), and x = 120 is the
  // first column past its right edge, 20 + 100.
  EXPECT_EQ(Pixel(Store(), 20, 31), 0x00FF00u);   // the child, below its own top line
  EXPECT_EQ(Pixel(Store(), 20, 30), 0x000000u);   // its top line
  EXPECT_EQ(Pixel(Store(), 120, 31), 0xFFFFFFu);  // right of the child
  testing_support::SaveScreenshot(Store(), "canvas_host_window");
  EXPECT_TRUE(std::filesystem::exists(testing_support::ScreenshotDir() / "canvas_host_window.png"));
}

TEST_F(CanvasHostTest, RepaintsAtOnceWhenTheTreeUpdates) {
  Open();
  // Counted from here because opening the window has already painted it.
  const int before = child_.paints;
  child_.SetFill(0x0000FF);
  child_.Invalidate();
  child_.UpdateWindow();  // no event processing between
  EXPECT_EQ(child_.paints, before + 1);
  EXPECT_EQ(Pixel(Store(), 50, 50), 0xFF0000u);  // red as the image stores it
}

TEST_F(CanvasHostTest, XorDrawingOutsidePaintTwiceRestoresTheBackingStore) {
  Open();
  const QImage before = Store().copy();
  // Drawing the same lines twice with XOR must cancel out. In the image's order the child's green
  // is 0x00FF00 and the pen 0xFFFF00: the first pass gives 0xFF0000, the second 0x00FF00 again.
  for (int pass = 0; pass < 2; ++pass) {
    win::ClientDc dc(child_);
    dc->SetROP2(gfx::Rop2::kXorPen);
    dc->SelectPen({gfx::PenStyle::kSolid, 1, 0x00FFFF});
    dc->MoveTo(40, 6);
    dc->LineTo(40, 45);
    dc->LineTo(200, 45);  // clipped at the child's edge
    if (pass == 0) {
      // (60, 40) is the child's (40, 10), on the vertical line that runs from y = 6 to 45.
      EXPECT_NE(Pixel(Store(), 60, 40), Pixel(before, 60, 40));
      // (130, 75) is the child's (110, 45): on the horizontal line, but past the child's width of
      // 100, so clipping must have kept it.
      EXPECT_EQ(Pixel(Store(), 130, 75), Pixel(before, 130, 75));  // outside the child
    }
  }
  // Compares the whole buffer, alpha bytes and the frame around the child included, so a stray
  // change anywhere fails the test.
  EXPECT_EQ(std::memcmp(Store().constBits(), before.constBits(), static_cast<size_t>(before.sizeInBytes())),
            0);
}

TEST_F(CanvasHostTest, ForwardsMouseAndKeysIntoTheTree) {
  Open();
  // The click goes to the frame's widget, the only one there is; the tree has to find the child
  // under it. (25, 35) less the child's corner (20, 30) gives the (5, 5) expected below.
  QTest::mouseClick(&Widget(), Qt::LeftButton, Qt::ShiftModifier, QPoint(25, 35));
  const Received* down = child_.Find(win::kWmLButtonDown);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(win::GetXLParam(down->lparam), 5);  // child client coordinates
  EXPECT_EQ(win::GetYLParam(down->lparam), 5);
  EXPECT_EQ(down->wparam, win::kMkLButton | win::kMkShift);
  EXPECT_NE(child_.Find(win::kWmLButtonUp), nullptr);
  EXPECT_EQ(top_.Find(win::kWmLButtonDown), nullptr);

  // Keys also arrive at the frame's widget and go on to the tree's focus window, so the child
  // needs the focus first.
  child_.SetFocus();
  QTest::keyClick(&Widget(), Qt::Key_A);
  // The key messages carry the key's code 'A' whatever the shift state, while the character
  // message carries the typed 'a'.
  EXPECT_TRUE(child_.Got(win::kWmKeyDown, 'A'));
  EXPECT_TRUE(child_.Got(win::kWmChar, 'a'));
  EXPECT_TRUE(child_.Got(win::kWmKeyUp, 'A'));
  // Tab belongs to the tree, not to Qt's focus chain.
  QTest::keyClick(&Widget(), Qt::Key_Tab);
  EXPECT_TRUE(child_.Got(win::kWmKeyDown, win::kVkTab));
  QTest::keyClick(&Widget(), Qt::Key_F5);
  // Function key codes are consecutive, so F1 + 4 is F5.
  EXPECT_TRUE(child_.Got(win::kWmKeyDown, win::kVkF1 + 4));
  QTest::keyClick(&Widget(), Qt::Key_F, Qt::AltModifier);
  // With Alt held the press arrives as the system variant of the key message.
  EXPECT_TRUE(child_.Got(win::kWmSysKeyDown, 'F'));
}

TEST_F(CanvasHostTest, ClosingAndResizingTheQtWindowGoThroughTheTree) {
  Open();
  Widget().resize(250, 120);
  // Only the size changes, the corner stays: 100 + 250 = 350 and 100 + 120 = 220.
  EXPECT_EQ(top_.GetWindowRect(), (gfx::Rect{100, 100, 350, 220}));
  EXPECT_EQ(Store().size(), QSize(250, 120));
  // The pixel read next, at x = 240, lay outside the old width of 200, so the paint for the new
  // area has to run first.
  win::Windows().RunPending();
  EXPECT_EQ(Pixel(Store(), 240, 110), 0xFFFFFFu);

  Widget().close();
  EXPECT_NE(top_.Find(win::kWmClose), nullptr);
  EXPECT_FALSE(top_.IsWindow());  // the default close destroys the window
  EXPECT_EQ(host_->WidgetOf(top_), nullptr);
  QCoreApplication::processEvents();
}

// A frame opened maximised, then restored and maximised again by the window manager: the frame
// knows which it is (it stores its size by it when it closes).
TEST_F(CanvasHostTest, AFrameFollowsTheWindowManagersMaximiseAndRestore) {
  ASSERT_TRUE(top_.Create(nullptr, {100, 100, 300, 250}, win::kWsCaption | win::kWsVisible | win::kWsMaximize,
                          0, "Frame"));
  win::Windows().RunPending();
  host_->Flush(top_);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Widget().isMaximized());
  EXPECT_TRUE(top_.IsZoomed());
  // The change is made on the widget and not on top_, so the frame can learn of it only from Qt.
  // Events are processed before each check to let that news arrive.
  Widget().showNormal();
  QCoreApplication::processEvents();
  EXPECT_FALSE(top_.IsZoomed());
  Widget().showMaximized();
  QCoreApplication::processEvents();
  EXPECT_TRUE(top_.IsZoomed());
}

// A modal dialog disables the frame that owns it; when the window manager activates the frame
// (the user clicked it), the keys go back to the dialog.
TEST_F(CanvasHostTest, ActivatingADisabledFrameActivatesTheWindowItOwns) {
  Open();
  PaintedWindow dialog{0xC0C0C0};
  ASSERT_TRUE(dialog.Create(&top_, {150, 150, 250, 220}, win::kWsCaption | win::kWsVisible, 0, "Dialog"));
  win::Windows().RunPending();
  QWidget* dialog_widget = host_->WidgetOf(dialog);
  ASSERT_NE(dialog_widget, nullptr);
  // Does to the owner what a running modal dialog does. Activation may take a while, so the checks
  // wait for it, up to two seconds, instead of reading the active window at once.
  top_.EnableWindow(false);
  Widget().activateWindow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog_widget; }, 2000));
  // The counterpart: the dialog still exists, so only the disabled state may send the activation
  // on to it.
  top_.EnableWindow(true);
  Widget().activateWindow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &Widget(); }, 2000))
      << "an enabled frame keeps the keys";
  // The dialog is a local and ends before TearDown, so its window is destroyed while the object,
  // its owner and the host all exist.
  dialog.DestroyWindow();
}

TEST_F(CanvasHostTest, AWorkersCompletionWakesTheModalLoop) {
  Open();
  bool done = false;
  platform::WorkerThread worker;
  worker.Start([&done](const platform::WorkerThread&) {
    // The worker does not set the flag itself but posts a task that does, so the modal loop has to
    // run the posted task to see its condition become true.
    platform::UiThreadQueue().PostTask([&done] { done = true; });
  });
  EXPECT_TRUE(win::Windows().RunModalLoop([&] { return done; }));
  // The worker is joined while the locals it was started with still exist.
  worker.Join();
  EXPECT_TRUE(done);
}

TEST_F(CanvasHostTest, TimersFireFromTheEventLoop) {
  // Time moves only when the test advances it, so the first Pump cannot find the 1000 ms timer
  // due, however slowly the machine runs.
  platform::ManualClock clock;
  win::Windows().SetClock(&clock);
  Open();
  top_.SetTimer(7, 1000);
  pump_->Pump();
  EXPECT_FALSE(top_.Got(win::kWmTimer, 7));
  clock.Advance(1000);
  // The clock jumped without any event to tell the pump, so it is asked to schedule again before
  // the modal loop starts to wait.
  pump_->Schedule();
  EXPECT_TRUE(win::Windows().RunModalLoop([&] { return top_.Got(win::kWmTimer, 7); }));
  top_.KillTimer(7);
}

// A context menu as the program builds one: entries, a separator, a ticked and a disabled
// entry, two radio entries, a pop-up below.
win::Menu SampleMenu() {
  win::Menu menu;
  menu.AppendItem(11, "&Copy\tCtrl+C");
  menu.AppendSeparator();
  menu.AppendItem(12, "&Grid");
  // At counts the separator too: Copy is 0, the separator 1, Grid 2, Delete 3, Small 4, Large 5
  // and the Zoom pop-up 6. The tests use the same positions for the Qt actions.
  menu.At(2).check = 1;
  menu.AppendItem(13, "&Delete");
  menu.At(3).enabled = false;
  menu.AppendItem(14, "&Small");
  menu.At(4).radio = true;
  menu.At(4).check = 1;
  menu.AppendItem(15, "&Large");
  menu.At(5).radio = true;
  // Both radio entries are checked on purpose of the model alone: the actions must show its state
  // as it is, so both are expected checked although they share an exclusive group.
  menu.At(5).check = 1;
  win::Menu& zoom = menu.AppendPopup("&Zoom");
  zoom.AppendItem(21, "&In");
  zoom.AppendItem(22, "&Out");
  return menu;
}

TEST(HostMenu, ShowsEachEntryOfTheModelAsAnAction) {
  testing_support::TestApp();
  HostMenu menu;
  menu.AddEntries(SampleMenu());
  const QList<QAction*> actions = menu.actions();
  // Six entries, the separator among them, and the pop-up, which is checked on its own after the
  // loop.
  ASSERT_EQ(actions.size(), 7);
  struct Case {
    const char* text;
    int id;
    bool enabled;
    bool checked;
  };
  // The separator's row only keeps the indexes in step; the loop skips its text and id.
  const Case kCases[] = {{"&Copy\tCtrl+C", 11, true, false}, {"", 0, true, false},
                         {"&Grid", 12, true, true},          {"&Delete", 13, false, false},
                         {"&Small", 14, true, true},         {"&Large", 15, true, true}};
  for (int i = 0; i < 6; ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(actions[i]->isSeparator(), i == 1);
    if (i == 1) continue;
    EXPECT_EQ(actions[i]->text().toStdString(), c.text);
    EXPECT_EQ(actions[i]->data().toInt(), c.id);
    EXPECT_EQ(actions[i]->isEnabled(), c.enabled);
    EXPECT_EQ(actions[i]->isChecked(), c.checked);
  }
  // The radio entries share one exclusive group (bullets), the ticked entry has none (a tick).
  EXPECT_EQ(actions[2]->actionGroup(), nullptr);
  ASSERT_NE(actions[4]->actionGroup(), nullptr);
  EXPECT_EQ(actions[4]->actionGroup(), actions[5]->actionGroup());
  EXPECT_TRUE(actions[4]->actionGroup()->isExclusive());
  QMenu* zoom = actions[6]->menu();
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(actions[6]->text().toStdString(), "&Zoom");
  ASSERT_EQ(zoom->actions().size(), 2);
  EXPECT_EQ(zoom->actions()[1]->data().toInt(), 22);
}

// Draws a red square in the middle of the entries 11 and 21 (the sub-menu's), nothing for the rest.
bool RedSquareImage(int id, gfx::Canvas& canvas, const gfx::Rect& box) {
  if (id != 11 && id != 21) return false;
  // In a 16 x 16 box the inset of 4 paints 4 to 11 in both directions, so (8, 8) is red and (1, 1)
  // stays as the background was.
  canvas.FillSolidRect({box.left + 4, box.top + 4, box.right - 4, box.bottom - 4}, gfx::Rgb(255, 0, 0));
  return true;
}

// The entries with an image get it as their icon, on a transparent background; the rest get none.
void ExpectRedSquareIcons(const QMenu& menu) {
  const QList<QAction*> actions = menu.actions();
  ASSERT_EQ(actions.size(), 7);
  ASSERT_FALSE(actions[0]->icon().isNull());
  // Converted to a format with plain, not premultiplied, alpha, so that colour and transparency
  // can be read from the pixel directly.
  const QImage image = actions[0]->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image.size(), QSize(16, 16));
  EXPECT_EQ(image.pixel(8, 8), qRgb(255, 0, 0));
  EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
  for (const int i : {2, 3, 4, 5}) EXPECT_TRUE(actions[i]->icon().isNull()) << i;
  ASSERT_NE(actions[6]->menu(), nullptr);
  // The image callback has to reach the sub-menu as well: it draws for 21 and declines 22.
  const QList<QAction*> zoom = actions[6]->menu()->actions();
  ASSERT_EQ(zoom.size(), 2);
  EXPECT_FALSE(zoom[0]->icon().isNull());
  EXPECT_TRUE(zoom[1]->icon().isNull());
}

TEST(HostMenu, EntriesWithAnImageShowItAsTheirIcon) {
  testing_support::TestApp();
  HostMenu menu;
  menu.AddEntries(SampleMenu(), RedSquareImage);
  ExpectRedSquareIcons(menu);
  // Without images no entry has an icon.
  HostMenu plain;
  plain.AddEntries(SampleMenu());
  for (QAction* action : plain.actions()) EXPECT_TRUE(action->icon().isNull());
}

TEST(HostMenu, ShowsListTextsAsTheyStand) {
  testing_support::TestApp();
  HostMenu menu;
  // List texts are not menu captions. The ampersand is doubled so that Qt shows it instead of
  // making a mnemonic, and the tab becomes a space because Qt would set what follows it as a
  // shortcut. The data is the index in the list, not a command id.
  menu.AddListEntries({"All", "Q&A\tnew"});
  ASSERT_EQ(menu.actions().size(), 2);
  EXPECT_EQ(menu.actions()[1]->text().toStdString(), "Q&&A new");
  EXPECT_EQ(menu.actions()[1]->data().toInt(), 1);
}

// Presses keys on the pop-up that opens next, once it shows and lit what it lights at once.
void WhenPopupShows(std::function<void(QWidget&)> step) {
  // Call it before the call that opens the pop-up. The timer fires in the pop-up's own event loop,
  // and the queued call puts the step behind events already posted by then. Steps capture the
  // test's locals by reference, which holds because the opening call blocks until the pop-up is
  // gone.
  QTimer::singleShot(0, [step = std::move(step)] {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [step] {
          QWidget* popup = QApplication::activePopupWidget();
          if (popup == nullptr) {
            ADD_FAILURE() << "no pop-up shows";
            return;
          }
          step(*popup);
        },
        Qt::QueuedConnection);
  });
}

void Press(QWidget& popup, const std::vector<Qt::Key>& keys) {
  // The target is looked up anew for each key: in Z, Down, Return the first key opens the sub-menu
  // and the other two go there. Keys left once no pop-up is open are dropped.
  for (const Qt::Key key : keys) {
    // A key may close the pop-up (and a sub-menu takes the keys once open).
    QWidget* target = QApplication::activePopupWidget();
    if (target == nullptr) return;
    QTest::keyClick(target, key);
  }
  (void)popup;
}

TEST_F(CanvasHostTest, PopUpMenusAreQtMenusAnsweringTheEntryChosen) {
  Open();
  struct Case {
    const char* name;
    bool menu_bar;
    bool keyboard;
    std::vector<Qt::Key> keys;
    int want;
  };
  // With keyboard set the first entry is lit from the start, so Return alone gives 11. Without it
  // nothing is lit: three Downs light 11, then 12 past the separator, then 14 past the disabled
  // 13. In the last case Up wraps from the first entry to Zoom, Right and Left open and close it,
  // and another Up reaches 15.
  const Case kCases[] = {
      {"first entry from the keyboard", false, true, {Qt::Key_Return}, 11},
      {"down past separator and disabled entry",
       false,
       false,
       {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
       14},
      {"mnemonic", false, false, {Qt::Key_G}, 12},
      {"entry of the sub-menu", false, false, {Qt::Key_Z, Qt::Key_Down, Qt::Key_Return}, 22},
      {"escape", false, false, {Qt::Key_Escape}, 0},
      {"left and right stay in a context menu",
       false,
       true,
       {Qt::Key_Left, Qt::Key_Right, Qt::Key_Return},
       11},
      {"bar: left", true, true, {Qt::Key_Left}, win::kPopupEndedLeft},
      {"bar: right", true, true, {Qt::Key_Right}, win::kPopupEndedRight},
      {"bar: escape", true, false, {Qt::Key_Escape}, win::kPopupEndedEscape},
      {"bar: right opens a sub-menu, left closes it",
       true,
       true,
       {Qt::Key_Up, Qt::Key_Right, Qt::Key_Left, Qt::Key_Up, Qt::Key_Return},
       15},
  };
  // The request holds only a pointer to the model, so the model must outlive the tracking call.
  const win::Menu model = SampleMenu();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    win::PopupRequest request;
    request.owner = &top_;
    request.screen_point = {150, 160};
    request.menu = &model;
    request.menu_bar = c.menu_bar;
    request.keyboard = c.keyboard;
    QRect shown;
    WhenPopupShows([&](QWidget& popup) {
      shown = popup.geometry();
      Press(popup, c.keys);
    });
    const std::optional<int> answer = host_->TrackPopupMenu(request);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, c.want);
    EXPECT_EQ(shown.topLeft(), QPoint(150, 160));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
}

// A context menu opened by keys whose first line leads to a sub-menu lights that line and leaves
// the sub-menu closed: the keys stay with the menu, as they do for any other first line.
TEST_F(CanvasHostTest, AMenuOpenedByKeysLightsASubMenuLineWithoutOpeningIt) {
  Open();
  win::Menu model;
  win::Menu& move = model.AppendPopup("&Move to");
  move.AppendItem(21, "Class &1");
  move.AppendItem(22, "Class &2");
  model.AppendItem(11, "&Copy");
  struct Case {
    const char* name;
    std::vector<Qt::Key> keys;
    int want;
  };
  // Down and Return give 11 only if the keys start in the menu itself; with the sub-menu already
  // open they would act there. After Right its first line is lit, so Down leads to 22.
  const Case kCases[] = {
      {"down to the next line", {Qt::Key_Down, Qt::Key_Return}, 11},
      {"right opens the sub-menu", {Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}, 22},
      {"escape closes the menu", {Qt::Key_Escape}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    win::PopupRequest request;
    request.owner = &top_;
    request.screen_point = {150, 160};
    request.menu = &model;
    request.keyboard = true;
    QString lit;
    // Starts at the failing value, as the empty lit does, so a step that finds no lit entry cannot
    // pass the checks.
    bool sub_menu_shown = true;
    WhenPopupShows([&](QWidget& popup) {
      const QAction* active =
          qobject_cast<QMenu*>(&popup) != nullptr ? static_cast<QMenu&>(popup).activeAction() : nullptr;
      if (active != nullptr) {
        lit = active->text();
        sub_menu_shown = active->menu() != nullptr && active->menu()->isVisible();
      }
      // Pressed last, because the keys close the menu whose lit entry was just read.
      Press(popup, c.keys);
    });
    const std::optional<int> answer = host_->TrackPopupMenu(request);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, c.want);
    EXPECT_EQ(lit.toStdString(), "&Move to") << "the menu itself has the keys, its first line lit";
    EXPECT_FALSE(sub_menu_shown);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
}

// A menu bar's pull-down shows the images the request carries.
TEST_F(CanvasHostTest, PopUpMenusShowTheImagesOfTheRequest) {
  Open();
  const win::Menu model = SampleMenu();
  win::PopupRequest request;
  request.owner = &top_;
  request.screen_point = {150, 160};
  request.menu = &model;
  request.menu_bar = true;
  request.item_image = RedSquareImage;
  bool seen = false;
  WhenPopupShows([&](QWidget& popup) {
    const auto* menu = qobject_cast<QMenu*>(&popup);
    if (menu != nullptr) {
      // Proves that the icon checks ran at all; they are skipped if the pop-up is not a QMenu.
      seen = true;
      ExpectRedSquareIcons(*menu);
    }
    // Outside the condition, so the pop-up is closed in either case and the tracking call can
    // return.
    Press(popup, {Qt::Key_Escape});
  });
  const std::optional<int> answer = host_->TrackPopupMenu(request);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, win::kPopupEndedEscape);
  EXPECT_TRUE(seen);
}

TEST_F(CanvasHostTest, AContextMenuTellsItsOwnerTheLitEntryAndLandsOnTheScreen) {
  Open();
  // Drops the messages from opening the frame, so those found below come from the menu.
  top_.received.clear();
  // At the screen's bottom-right corner the menu opens up and left of the point.
  const gfx::Size screen = win::Windows().ScreenSize();
  QRect shown;
  WhenPopupShows([&](QWidget& popup) {
    shown = popup.geometry();
    Press(popup, {Qt::Key_Down, Qt::Key_Escape});
  });
  const int chosen =
      win::TrackPopupMenu(SampleMenu(), win::kTpmReturnCmd, screen.cx - 1, screen.cy - 1, top_);
  EXPECT_EQ(chosen, 0);
  // QRect::right() is the last column inside, so cx - 2 means that the menu ends directly left of
  // the point at cx - 1; the bottom works the same way.
  EXPECT_EQ(shown.right(), screen.cx - 2);
  EXPECT_EQ(shown.bottom(), screen.cy - 2);
  // The first Down lights entry 11 and the owner hears of it with the id in the low word; closing
  // sends id 0 with the closed flag in the high word.
  EXPECT_TRUE(top_.Got(win::kWmMenuSelect, win::MakeWParam(11, 0)));
  EXPECT_TRUE(top_.Got(win::kWmMenuSelect, win::MakeWParam(0, win::kMfMenuClosed)));
}

TEST_F(CanvasHostTest, DropDownListsAreQtPopUpsUnderTheBox) {
  Open();
  struct Case {
    const char* name;
    gfx::Rect box;
    std::vector<Qt::Key> keys;
    int want;
    bool above;
  };
  const gfx::Size screen = win::Windows().ScreenSize();
  const Case kCases[] = {
      {"next entry", {120, 130, 260, 152}, {Qt::Key_Down, Qt::Key_Return}, 2, false},
      {"dismissed", {120, 130, 260, 152}, {Qt::Key_Escape}, -1, false},
      {"at the screen's end", {120, screen.cy - 22, 260, screen.cy}, {Qt::Key_Up, Qt::Key_Return}, 0, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    win::PopupRequest request;
    request.owner = &child_;
    request.screen_rect = c.box;
    request.items = {"All", "Analysed", "New"};
    // Analysed is lit at first, so Down answers 2 and Up answers 0; a dismissed list answers -1.
    request.current = 1;
    QRect shown;
    WhenPopupShows([&](QWidget& popup) {
      shown = popup.geometry();
      Press(popup, c.keys);
    });
    EXPECT_EQ(host_->ShowDropDownList(request), c.want);
    EXPECT_EQ(shown.left(), c.box.left);
    // The list may be wider than the box to fit its texts, but not narrower.
    EXPECT_GE(shown.width(), c.box.Width());
    if (c.above) {
      // QRect's bottom is inclusive and the box's edges are not, hence the + 1. The third box ends
      // at the screen's bottom edge, which leaves no room below it.
      EXPECT_EQ(shown.bottom() + 1, c.box.top);
    } else {
      EXPECT_EQ(shown.top(), c.box.bottom);
    }
  }
}

TEST_F(CanvasHostTest, ScrollBarsArePaintedBesideTheClientArea) {
  Open();
  PaintedWindow scrolled{0x00FF00};
  ASSERT_TRUE(
      scrolled.Create(&top_, {20, 90, 120, 140}, win::kWsChild | win::kWsVisible | win::kWsVScroll, 6));
  scrolled.SetScrollRange(win::kSbVert, 0, 100);
  win::Windows().RunPending();
  // The bar's rectangle is relative to the scrolled window, so the window's corner (20, 90) is
  // added to read the frame's image.
  const gfx::Rect bar = scrolled.ScrollBarRect(win::kSbVert);
  ASSERT_FALSE(bar.IsEmpty());
  // The bar's middle: the thumb or the track, in the button face's colours, not the frame's white.
  EXPECT_NE(Pixel(Store(), 20 + (bar.left + bar.right) / 2, 90 + bar.top + 30), 0xFFFFFFu);
  EXPECT_EQ(Pixel(Store(), 20 + bar.left - 2, 95), 0x00FF00u);  // the client area beside it
  // A canvas over the whole window stays inside what the frame shows of it.
  const gfx::Rect whole{0, 0, 300, 300};
  std::unique_ptr<gfx::Canvas> canvas = host_->CreateWindowCanvas(scrolled, whole);
  ASSERT_NE(canvas, nullptr);
  // The fill asks for 300 x 300 while the window is 100 x 50, so clipping alone keeps the frame
  // around it white: the window ends at x = 120 and y = 140, just short of the points checked.
  canvas->FillSolidRect(whole, 0x0000FF);
  canvas.reset();
  EXPECT_EQ(Pixel(Store(), 20 + bar.left + 2, 95), 0xFF0000u);
  EXPECT_EQ(Pixel(Store(), 125, 95), 0xFFFFFFu);  // right of the window
  EXPECT_EQ(Pixel(Store(), 25, 145), 0xFFFFFFu);  // below it
  // The window object is a local, so its window goes before it does, while the parent is still
  // open.
  scrolled.DestroyWindow();
}

}  // namespace
}  // namespace qthost
