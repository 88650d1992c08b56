/*
 * Runs the recorder search and the identification of single recorders against simulated devices
 * and a scripted user. The fixture points the global search environment at test paths, installs a
 * scaled clock and builds a document whose settings name the interface. A test then adds simulated
 * recorders as probe names or through a fake sysfs tree, queues the user's answers, and calls the
 * search. Results are read from the return value, from the log of the scripted dialogs and from
 * what CurrentRecorder reports for the document. The environment, clock and requested recorder are
 * global state, so TearDown puts them back.
 */
#include "recorder/recorder_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/settings_store.h"
#include "document/zk470_doc.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "recorder/dialogs/search_status_dlg.h"
#include "recorder/recorder_clock.h"
#include "recorder/recorder_link.h"
#include "support/recorder_sim.h"
#include "support/screen_golden.h"
#include "support/test_files.h"
#include "win/dialog.h"
#include "win/unattended_prompt.h"
#include "win/win_fixture.h"

namespace {

namespace fs = std::filesystem;
using recorder::RecorderSearchUi;

// The search adds this text on a second line of the status window when the card cannot be used.
constexpr char kCardMissing[] = "The recorder interface card is not available on this system.";

// A sysfs tree with USB serial devices by product name, each tty a link to a simulated recorder.
class FakeUsbTree {
 public:
  explicit FakeUsbTree(const fs::path& root) : root_(root) {
    fs::create_directories(root_ / "class" / "tty");
    fs::create_directories(root_ / "dev");
  }
  // Builds the layout in which the product name lies one level above the target of the tty's
  // device link. The first call makes devices/usb1/1-1 with the file product, and the port
  // directory 1-1:1.0 below it, to which class/tty/ttyACM0/device points. Adding the same tty
  // twice throws, because the links already exist.
  void Add(const std::string& tty, const std::string& product, const std::string& device_path) {
    const fs::path usb = root_ / "devices" / "usb1" / ("1-" + std::to_string(++ports_));
    const fs::path port = usb / (usb.filename().string() + ":1.0");
    fs::create_directories(port);
    testsupport::WriteText(usb / "idVendor", "0403\n");
    testsupport::WriteText(usb / "product", product + "\n");
    fs::create_directories(root_ / "class" / "tty" / tty);
    fs::create_directory_symlink(port, root_ / "class" / "tty" / tty / "device");
    // Opening dev/<tty> reaches the simulator through this link, yet the search reports the path
    // of the link and not its target.
    fs::create_symlink(device_path, root_ / "dev" / tty);
  }
  // Changes the global environment, so call it after the fixture's SetUp, which points sysfs_root
  // at a directory that does not exist. TearDown restores the old values.
  void Use() const {
    recorder::Environment().sysfs_root = root_.string();
    recorder::Environment().dev_root = (root_ / "dev").string();
  }
  std::string Dev(const std::string& tty) const { return (root_ / "dev" / tty).string(); }

 private:
  fs::path root_;
  // Incremented before use, so the devices of one tree get the directories 1-1, 1-2 and so on and
  // never share a product file.
  int ports_ = 0;
};

// A recorder holding some ECG: the review stream runs past the 500 bytes that identification reads.
recsim::SimConfig Sim(int kind, std::string version = "V1.20") {
  recsim::SimConfig config = recsim::SimConfig::ForKind(kind);
  config.version = std::move(version);
  config.ecg.assign(2000, 0x40);
  return config;
}

// Holds what the tests share: the document, the scripted dialogs and the clock. By default it
// searches the USB converter interface, finds no devices and accepts any recorder, so a test sets
// only what differs.
class RecorderSearchTest : public win::testing_support::WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    recorder::AddRecorderSearchResources(platform::Resources().ExePack());
    // The copy has to be taken before the next lines change the environment, since TearDown writes
    // it back whole.
    saved_environment_ = recorder::Environment();
    dir_ = testsupport::MakeTestDir("recorder_search");
    // With no probe names and a missing sysfs root, the search sees only what a test adds, not the
    // serial ports of the machine running it.
    recorder::Environment().probe_names = {};
    recorder::Environment().sysfs_root = (dir_ / "no-sysfs").string();
    recorder::SetClock(&fast_);
    recorder::SetRequestedRecorder(recorder::kRequestAny);
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
    UseInterface(recorder::kInterfaceUsbConverter);
  }
  void TearDown() override {
    // The document goes first, while the profile store and the clock it was built with still
    // exist.
    doc_.reset();
    recorder::SetRequestedRecorder(recorder::kRequestAny);
    // The global clock pointer refers to fast_, a member of this fixture, and must be dropped
    // before the fixture is destroyed.
    recorder::SetClock(nullptr);
    recorder::Environment() = saved_environment_;
    WinTest::TearDown();
  }

  // A search called with -1 takes its interface from this setting; an explicit interface argument
  // takes precedence over it.
  void UseInterface(int interface_kind) {
    doc_->GetSettings().SetInt(SettingKey::kIOPortMode, interface_kind);
  }
  // Compares whole log lines, so the expected text must include the prefix such as "choose: ".
  // Count below matches by prefix instead.
  bool Logged(const std::string& line) const {
    return std::find(ui_.Log().begin(), ui_.Log().end(), line) != ui_.Log().end();
  }
  int Count(std::string_view prefix) const {
    return static_cast<int>(std::count_if(ui_.Log().begin(), ui_.Log().end(),
                                          [&](const std::string& l) { return l.starts_with(prefix); }));
  }
  // The same string 33270 also serves for refused requests, which are logged as "message: ". Only
  // the prefix tells the two outcomes apart.
  std::string NoUsable() const { return "retry: " + platform::LoadString(33270); }

  recorder::ScaledRecorderClock fast_{50};
  recorder::ScriptedRecorderSearchUi ui_;
  platform::MemoryProfileStore profile_;
  std::unique_ptr<CZK470Doc> doc_;
  fs::path dir_;

 private:
  recorder::LinkEnvironment saved_environment_;
};

// Both recorders are found through probe names and listed in that order. The choice counts from 0,
// so index 1 takes the second entry, "ZK-130/3", and the search returns its kind, 3.
TEST_F(RecorderSearchTest, TwoConvertersListZK130AndZK133AndTakeTheChoice) {
  recsim::PtyRecorder zk130(Sim(2));
  recsim::PtyRecorder zk133(Sim(3));
  recorder::Environment().probe_names = {zk130.DevicePath(), zk133.DevicePath()};
  ui_.QueueChoice({RecorderSearchUi::Pick::kChosen, 1});

  EXPECT_EQ(recorder::FindRecorders(*doc_, -1, -1, &ui_), 3);

  EXPECT_TRUE(Logged("choose: ZK-130|ZK-130/3"));
  EXPECT_TRUE(Logged("status: Holter|" + platform::LoadString(33248) + " USB ...."));
  EXPECT_EQ(ui_.Log().back(), "status closed");
  recorder::CurrentRecorder current(*doc_);
  EXPECT_EQ(current.Kind(), 3);
  EXPECT_EQ(current.DeviceName(), zk133.DevicePath());
  EXPECT_EQ(current.SerialNumber(), "N/A");
  EXPECT_EQ(current.FirmwareVersion(), "N/A");
  EXPECT_FALSE(current.Has72HourCapability());
  // The wait cursor is counted, so 0 shows that each begin was matched by an end.
  EXPECT_EQ(win::Windows().WaitCursorDepth(), 0);
}

// The simulator ignores only the Ident command, so the ZK-131 is known from its USB product name
// but has no serial number. It still enters the list, ahead of the recorder found by probe name.
// Cancelling must leave the document without a current recorder.
TEST_F(RecorderSearchTest, SilentZK131IsOfferedWithoutSerialAndCancelChoosesNone) {
  recsim::SimConfig silent = Sim(4);
  silent.faults.silent_word = "Ident\r";
  recsim::PtyRecorder zk131(silent);
  recsim::PtyRecorder zk130(Sim(2));
  FakeUsbTree usb(dir_ / "sysfs");
  usb.Add("ttyACM0", "Kestrova ZK-131 USB", zk131.DevicePath());
  usb.Use();
  recorder::Environment().probe_names = {zk130.DevicePath()};
  ui_.QueueChoice({RecorderSearchUi::Pick::kCancelled, -1});

  EXPECT_EQ(recorder::FindRecorders(*doc_, -1, -1, &ui_), recorder::kNotIdentified);

  EXPECT_TRUE(Logged("choose: ZK-131   SN: N/A|ZK-130"));
  EXPECT_EQ(recorder::CurrentRecorder(*doc_).Kind(), recorder::kNotIdentified);
  // Asked twice: the second time with the long delay.
  const std::vector<std::string> words = zk131.CommandWords();
  EXPECT_EQ(std::count(words.begin(), words.end(), "Ident"), 2);
}

// The first answer asks for another search and the second picks entry 0. Two "choose: " lines
// prove that the list was built and shown again.
TEST_F(RecorderSearchTest, SearchAgainRunsDiscoveryOnceMore) {
  recsim::PtyRecorder zk130(Sim(2));
  recsim::PtyRecorder zk133(Sim(3));
  recorder::Environment().probe_names = {zk130.DevicePath(), zk133.DevicePath()};
  ui_.QueueChoice({RecorderSearchUi::Pick::kSearchAgain, -1});
  ui_.QueueChoice({RecorderSearchUi::Pick::kChosen, 0});

  EXPECT_EQ(recorder::FindRecorders(*doc_, -1, -1, &ui_), 2);
  EXPECT_EQ(Count("choose: "), 2);
  EXPECT_EQ(recorder::CurrentRecorder(*doc_).DeviceName(), zk130.DevicePath());
}

// The ZK-131 is entry 0 and delivers its serial number during the search, as the list shows.
// Choosing entry 1 must not carry that number, the type, the version or the 72-hour capability
// over to the ZK-130.
TEST_F(RecorderSearchTest, ChosenZK130KeepsNothingOfAZK131ThatAnsweredBefore) {
  recsim::PtyRecorder zk131(Sim(4));
  recsim::PtyRecorder zk130(Sim(2));
  FakeUsbTree usb(dir_ / "sysfs");
  usb.Add("ttyACM0", "Kestrova ZK-131 USB", zk131.DevicePath());
  usb.Use();
  recorder::Environment().probe_names = {zk130.DevicePath()};
  ui_.QueueChoice({RecorderSearchUi::Pick::kChosen, 1});

  EXPECT_EQ(recorder::FindRecorders(*doc_, -1, -1, &ui_), 2);

  EXPECT_TRUE(Logged("choose: ZK-131   SN: 13100815|ZK-130"));
  recorder::CurrentRecorder current(*doc_);
  EXPECT_EQ(current.DeviceName(), zk130.DevicePath());
  EXPECT_EQ(current.RecorderType(), "");
  EXPECT_EQ(current.SerialNumber(), "N/A");
  EXPECT_EQ(current.FirmwareVersion(), "N/A");
  EXPECT_FALSE(current.Has72HourCapability());
}

// A single usable recorder is taken without a question, even though a second port exists whose
// recorder is silent. The versions bracket the 72-hour capability: V1.10 lacks it, while V1.20 and
// V2.00 have it.
TEST_F(RecorderSearchTest, OneUsableRecorderIsChosenWithoutTheListAndBringsItsIdent) {
  struct Case {
    const char* version;
    bool want_72_hours;
  };
  for (const Case& c : {Case{"V1.20", true}, Case{"V1.10", false}, Case{"V2.00", true}}) {
    SCOPED_TRACE(c.version);
    // ui_ lives for the whole test, so without this the counts would include lines from earlier
    // versions.
    ui_.ClearLog();
    recsim::PtyRecorder zk131(Sim(4, c.version));
    recsim::PtyRecorder off([] {
      recsim::SimConfig config = Sim(2);
      config.faults.silent = true;
      return config;
    }());
    // Add creates symbolic links, which fails if they already exist, so each pass needs an empty
    // directory.
    FakeUsbTree usb(testsupport::MakeTestDir("recorder_search_one"));
    usb.Add("ttyACM0", "Kestrova ZK-131 USB", zk131.DevicePath());
    usb.Use();
    recorder::Environment().probe_names = {off.DevicePath()};

    EXPECT_EQ(recorder::FindRecorders(*doc_, -1, -1, &ui_), 4);

    EXPECT_EQ(Count("choose: "), 0);
    recorder::CurrentRecorder current(*doc_);
    EXPECT_EQ(current.Kind(), 4);
    EXPECT_EQ(current.DeviceName(), usb.Dev("ttyACM0"));
    EXPECT_EQ(current.RecorderType(), "ZK-131");
    EXPECT_EQ(current.FirmwareVersion(), c.version);
    EXPECT_EQ(current.SerialNumber(), "13100815");
    EXPECT_EQ(current.Has72HourCapability(), c.want_72_hours);
  }
}

// Requests the interface cannot meet are refused before any search; a recorder of the wrong kind
// is unusable and the user is asked to retry.
TEST_F(RecorderSearchTest, RequestsRestrictInterfaceAndKind) {
  recsim::PtyRecorder zk130(Sim(2));
  struct Case {
    const char* name;
    int request;
    int interface_kind;
    int want;
    bool want_refused;
    bool want_retry_question;
  };
  // Only the first case gets as far as searching and then rejects what it found, so it shows the
  // status window and asks to retry. The three refused cases stop earlier with a message. The last
  // one shows that a converter request accepts a ZK-130.
  const Case cases[] = {
      {"ZK-131 asked, ZK-130 found", recorder::kRequestZK131, recorder::kInterfaceUsbConverter, 9, false,
       true},
      {"card asked on USB", recorder::kRequestCard, recorder::kInterfaceUsbConverter, 9, true, false},
      {"converter asked on the card", recorder::kRequestConverter, recorder::kInterfaceCard, 9, true, false},
      {"ZK-131 asked on the card", recorder::kRequestZK131, recorder::kInterfaceCard, 9, true, false},
      {"converter asked, ZK-130 found", recorder::kRequestConverter, recorder::kInterfaceUsbConverter, 2,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui_.ClearLog();
    recorder::Environment().probe_names = {zk130.DevicePath()};
    recorder::SetRequestedRecorder(c.request);
    UseInterface(c.interface_kind);

    EXPECT_EQ(recorder::FindRecorders(*doc_, -1, -1, &ui_), c.want);

    EXPECT_EQ(Logged("message: " + platform::LoadString(33270)), c.want_refused);
    // A refused request opens no status window at all. Where the retry question comes up, no Retry
    // is queued, so the search runs just once.
    EXPECT_EQ(Count("status: "), c.want_refused ? 0 : 1);
    EXPECT_EQ(Logged(NoUsable()), c.want_retry_question);
  }
}

// One Retry is queued: the first error is answered with it, and the second ends the search. That
// gives two error questions and two beeps.
TEST_F(RecorderSearchTest, CardWithoutDriverFindsNoDeviceAndAsksToRetry) {
  UseInterface(recorder::kInterfaceCard);
  ui_.QueueCommErrorRetry(true);

  EXPECT_EQ(recorder::FindRecorders(*doc_, -1, -1, &ui_), recorder::kNotIdentified);

  const std::string searching = "status: Holter|" + platform::LoadString(33248) + " AT-Card ....";
  EXPECT_TRUE(Logged(searching + "\n" + kCardMissing));
  EXPECT_EQ(Count("comm error"), 2);
  // The driver messages belong to identification with errors shown, never to the search.
  EXPECT_EQ(Count("message: "), 0);
  EXPECT_EQ(win::Windows().BeepCount(), 2);
  EXPECT_EQ(win::Windows().WaitCursorDepth(), 0);
}

// Without a dialogs object of its own the search uses the real dialogs; in a run nobody watches
// they never wait for a person: the questions go to the unattended prompt, the chooser is cancelled.
TEST_F(RecorderSearchTest, UnattendedRunIsAnsweredWithoutADialog) {
  struct Case {
    const char* name;
    int interface_kind;
    int recorders;
    std::string want_log;
  };
  const Case cases[] = {
      {"card without device", recorder::kInterfaceCard, 0,
       "zk470: Communication error !: The recorder does not answer. -> Cancel\n"},
      {"two recorders to choose from", recorder::kInterfaceUsbConverter, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recsim::PtyRecorder zk130(Sim(2));
    recsim::PtyRecorder zk133(Sim(3));
    if (c.recorders == 2) recorder::Environment().probe_names = {zk130.DevicePath(), zk133.DevicePath()};
    UseInterface(c.interface_kind);
    std::ostringstream log;
    // The prompt and its log are local to this pass, so the fixture's prompt_ has to be installed
    // again before they go out of scope.
    UnattendedPrompt unattended(&log);
    win::SetPrompt(&unattended);
    int modals = 0;
    // A dialog that opens against expectation is counted and cancelled here, so the test fails on
    // the count instead of hanging in a modal loop.
    win::Windows().SetModalIdleHandler([&modals](win::Window* modal) {
      ++modals;
      if (auto* dialog = dynamic_cast<win::Dialog*>(modal)) dialog->EndDialog(win::kIdCancel);
      return true;
    });

    // The last argument is left out here, which makes the search use the real dialogs instead of
    // ui_.
    EXPECT_EQ(recorder::FindRecorders(*doc_, -1, -1), recorder::kNotIdentified);

    win::Windows().SetModalIdleHandler(nullptr);
    win::SetPrompt(&prompt_);
    EXPECT_EQ(modals, 0);
    EXPECT_EQ(log.str(), c.want_log);
    EXPECT_EQ(win::Windows().WaitCursorDepth(), 0);
  }
}

// Interface 7 is passed explicitly and overrides the USB converter set by the fixture. The status
// window names the card for it, opens before the link is tried and closes again although no link
// can be made.
TEST_F(RecorderSearchTest, InterfaceWithoutLinkReturnsOneAfterTheStatusWindow) {
  EXPECT_EQ(recorder::FindRecorders(*doc_, 7, 0, &ui_), recorder::kNoLink);
  EXPECT_EQ(ui_.Log(),
            (std::vector<std::string>{"status: Holter|" + platform::LoadString(33248) + " AT-Card ....",
                                      "status closed"}));
  EXPECT_EQ(win::Windows().WaitCursorDepth(), 0);
}

// Covers both ways of identification. The ZK-130 and ZK-133 are recognised from the start of the
// review stream and give no serial number, while the ZK-131 answers Ident and does.
TEST_F(RecorderSearchTest, IdentifyRecorderReadsTheReviewHeadOrIdent) {
  struct Case {
    const char* name;
    recsim::SimConfig sim;
    bool try_ident;
    int want;
    const char* want_serial;
  };
  recsim::SimConfig longer = Sim(2);
  // A longer type name that begins with ZK-130 must still give kind 2.
  longer.type = "ZK-130X";
  recsim::SimConfig prefixed = Sim(3);
  // The head does not have to be at the very start of the stream: with 20 bytes ahead of it the
  // recorder is still recognised as kind 3.
  prefixed.review_prefix = 20;
  recsim::SimConfig off = Sim(2);
  off.faults.silent = true;
  const Case cases[] = {
      {"ZK-130", Sim(2), true, 2, "N/A"},
      {"ZK-133", Sim(3), false, 3, "N/A"},
      {"ZK-130 with a further letter", longer, false, 2, "N/A"},
      {"head behind 20 bytes", prefixed, false, 3, "N/A"},
      {"ZK-131 by Ident", Sim(4), true, 4, "13100815"},
      {"switched off", off, true, 9, "N/A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recsim::PtyRecorder sim(c.sim);
    std::string serial;
    std::string version;
    bool has_72_hours = false;
    EXPECT_EQ(recorder::IdentifyRecorder(*doc_, recorder::kInterfaceUsbConverter, 0, sim.DevicePath(), serial,
                                         version, has_72_hours, false, c.try_ident, false, &ui_),
              c.want);
    EXPECT_EQ(serial, c.want_serial);
    // No link stays open after an identification.
    EXPECT_EQ(recorder::SendRecorderText(*doc_, "Reset\r", false), 0);
  }
}

// The log is never cleared here, so the order of the calls matters: the quiet attempt must come
// before the one that logs a driver message. A port that cannot be opened gives 0, an interface
// without a link gives kNoLink, and a silent recorder gives kNotIdentified.
TEST_F(RecorderSearchTest, IdentificationErrorsAndRetries) {
  std::string serial;
  std::string version;
  bool has_72_hours = false;
  const std::string missing = (dir_ / "ttyUSB9").string();
  // Not opened: the driver message only when asked for.
  EXPECT_EQ(recorder::IdentifyZK131(*doc_, recorder::kInterfaceUsbConverter, 0, missing, false, false, &ui_),
            0);
  EXPECT_EQ(Count("message: "), 0);
  EXPECT_EQ(recorder::IdentifyZK131(*doc_, recorder::kInterfaceUsbConverter, 0, missing, true, false, &ui_),
            0);
  EXPECT_TRUE(Logged("message: " + platform::LoadString(33233)));
  EXPECT_EQ(recorder::IdentifyRecorder(*doc_, 7, 0, missing, serial, version, has_72_hours, true, false,
                                       false, &ui_),
            recorder::kNoLink);

  // A recorder that stays silent: each Retry repeats REV after a reset; Cancel ends.
  recsim::SimConfig off = Sim(2);
  off.faults.silent = true;
  recsim::PtyRecorder sim(off);
  // One Retry leads to two attempts: REV is sent, the error is answered with Retry, REV is sent
  // again, and the second error finds no Retry queued and ends it.
  ui_.QueueCommErrorRetry(true);
  EXPECT_EQ(recorder::IdentifyRecorder(*doc_, recorder::kInterfaceUsbConverter, 0, sim.DevicePath(), serial,
                                       version, has_72_hours, true, false, false, &ui_),
            recorder::kNotIdentified);
  EXPECT_EQ(Count("comm error"), 2);
  const std::vector<std::string> words = sim.CommandWords();
  EXPECT_EQ(std::count(words.begin(), words.end(), "REV"), 2);
}

// Uses the status window on its own, without a search or a parent window.
TEST_F(RecorderSearchTest, StatusWindowShowsTitleAndTextUntilClosed) {
  TSearchStatusDlg status;
  status.Show("Holter", platform::LoadString(33248) + " USB ....");
  ASSERT_TRUE(status.IsShown());
  EXPECT_EQ(status.GetWindowText(), "Holter");
  EXPECT_TRUE(status.IsWindowVisible());
  // Pending window work has to run before the screen is recorded for the comparison.
  win::Windows().RunPending();
  testsupport::ExpectScreenGolden("recorder", "search_status", testsupport::RecordedScreen(status));
  status.Close();
  EXPECT_FALSE(status.IsShown());
  // Close destroys the window itself and does not merely hide it.
  EXPECT_FALSE(status.IsWindow());
}

}  // namespace
