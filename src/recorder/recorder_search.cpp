/*
 * Finds the Holter recorder on an interface, identifies it and stores its kind, device name, type,
 * firmware and serial number in the document. FindRecorders leads the way: Discover lists the
 * devices, IdentifyDevices opens them one after another and asks what they are,
 * ChooseFoundRecorder takes one or asks the user, and TakeFoundRecorder stores it. Identification
 * shares a single link slot in the context; the link must be made, opened and woken before a
 * command goes out, and it is deleted afterwards. Questions and messages go through
 * RecorderSearchUi, so a scripted one can replace the dialogs.
 */
#include "recorder/recorder_search.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "document/settings_store.h"
#include "platform/resources.h"
#include "recorder/dialogs/recorder_search_dialogs.h"
#include "recorder/dialogs/search_status_dlg.h"
#include "recorder/recorder_clock.h"
#include "recorder/recorder_context.h"
#include "recorder/recorder_ids.h"
#include "recorder/recorder_link.h"
#include "recorder/recorder_protocol.h"
#include "views/online_panel.h"
#include "win/dialog_template.h"
#include "win/prompt.h"
#include "win/window.h"

namespace recorder {
namespace {

constexpr int kSearchingText = 33248;
constexpr int kNoUsableRecorder = 33270;

// Stands in the serial number and firmware fields until a recorder has answered, and stays there
// if none does.
constexpr char kNotRead[] = "N/A";
constexpr size_t kReviewBytes = 500;
constexpr int kReviewWaitMs = 2000;
// Keeps the wait for the review stream from spinning: two seconds without data make about 200
// reads.
constexpr int kReadPauseMs = 10;
constexpr int kRequestDelayLongMs = 500;

DocumentLink& Held() { return Context().document_link; }

// Null as well when the slot belongs to another document or its link was made but not yet opened.
// The senders below turn that into a failure value instead of using a closed link.
RecorderLink* OpenLink(CZK470Doc& doc) {
  DocumentLink& held = Held();
  return held.doc == &doc && held.open ? held.link.get() : nullptr;
}

// The old link goes before the new one is made, so two links never hold the device at once, even
// if the old one served another document. The slot owns the result; the pointer is good until the
// next make or delete. Null when no link exists for the interface.
RecorderLink* MakeDocumentLink(CZK470Doc& doc, int interface_kind) {
  DocumentLink& held = Held();
  held.link.reset();
  held.open = false;
  held.doc = &doc;
  held.link = MakeRecorderLink(interface_kind);
  return held.link.get();
}

void DeleteDocumentLink() {
  DocumentLink& held = Held();
  held.link.reset();
  held.open = false;
  held.doc = nullptr;
}

// Deletes the document's link on every way out of an identification.
struct LinkScope {
  ~LinkScope() { DeleteDocumentLink(); }
};

// Open, or the driver message when asked for; false leaves the link closed.
bool OpenDocumentLink(RecorderLink& link, uint32_t mode_word, const std::string& device, bool show_error,
                      RecorderSearchUi& ui) {
  if (link.Open(mode_word, device)) {
    // From here on OpenLink hands the link out; without this flag every command to the recorder
    // would fail.
    Held().open = true;
    return true;
  }
  // The device search passes false here, so that a device that does not open is passed over
  // without a message box.
  if (show_error) {
    win::Windows().MessageBeep();
    ui.ShowMessage(platform::LoadString(recorder_ids::kUsbDriver), win::kMbIconExclamation);
  }
  return false;
}

// Brings the recorder to a state where it takes commands. The pauses give it time after each
// reset, so one call costs at least 1.5 seconds. The text goes out without waiting for an echo,
// and its result is not checked.
void WakeUp(RecorderLink& link) {
  link.Reset();
  Clock().SleepMs(500);
  link.SendText("Reset\r", false, 0);
  Clock().SleepMs(1000);
}

// The 72-hour capability is not a field of the answer itself; QueryIdent derives it from the
// firmware version.
struct IdentAnswer {
  TRecorderIdent ident;
  bool has_72_hours = false;
};

// "Ident\r" on the open link; a ZK-131 answer, else nothing.
std::optional<IdentAnswer> QueryIdent(CZK470Doc& doc, bool long_delay) {
  std::vector<uint8_t> answer;
  const int result = QueryRecorder(doc, "Ident\r", TRecorderProtocol::kIdentAnswerSize, answer,
                                   long_delay ? kRequestDelayLongMs : 0);
  // The length is checked besides the result, because ParseIdent needs a full answer.
  if (result != RecorderLink::kQueryOk || answer.size() < TRecorderProtocol::kIdentAnswerSize)
    return std::nullopt;
  IdentAnswer parsed{TRecorderProtocol::ParseIdent(answer), false};
  // A well-formed answer from another type of recorder counts as no answer, so callers may take a
  // value as proof of a ZK-131.
  if (!parsed.ident.IsSdCardRecorder()) return std::nullopt;
  parsed.has_72_hours = parsed.ident.HasFirmware120();
  return parsed;
}

// The accessors give references into the document's recorder data, so these assignments change the
// document directly.
void StoreIdent(CZK470Doc& doc, const IdentAnswer& answer) {
  CurrentRecorder current(doc);
  current.RecorderType() = answer.ident.type;
  current.FirmwareVersion() = answer.ident.version;
  current.SerialNumber() = answer.ident.serial;
  current.Set72HourCapability(answer.has_72_hours);
}

// The head of the review stream: "REV\r", the stream start, 500 bytes within two seconds.
// The recorder kind it names, 0 on any failure.
int ReadReviewKind(CZK470Doc& doc, RecorderLink& link) {
  // Just the value 1 counts as success; a closed link gives 0 and ends here too.
  if (SendRecorderText(doc, "REV\r", true) != 1) return 0;
  Clock().SleepMs(250);
  const uint8_t start = TRecorderProtocol::kStartStream;
  link.SendText(std::span(&start, 1), false, 0);
  std::vector<uint8_t> stream;
  // The limit covers the whole head, not each read, and is checked between reads. Data that
  // trickles in does not extend it.
  const int64_t deadline = Clock().TickMs() + kReviewWaitMs;
  while (stream.size() < kReviewBytes && Clock().TickMs() < deadline) {
    const int n = link.Read(false);
    if (n < 0) return 0;
    if (n == 0) {
      Clock().SleepMs(kReadPauseMs);
      continue;
    }
    const std::span<const uint8_t> got = link.Received();
    // Takes no more than is still needed: with 480 bytes collected and 64 received, 20 are kept
    // and the rest is dropped.
    const size_t take = std::min(got.size(), kReviewBytes - stream.size());
    stream.insert(stream.end(), got.begin(), got.begin() + static_cast<std::ptrdiff_t>(take));
  }
  // The time ran out before the head was complete; a partial head is not evaluated.
  if (stream.size() < kReviewBytes) return 0;
  return TRecorderProtocol::ReviewKind(stream);
}

// Whether two device names lead to the same device (a probe name and an enumerated node).
bool SameDevice(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ec;
  // The error code form does not throw. A name that the file system cannot resolve counts as a
  // different device, so in doubt both stay in the list.
  const bool same = std::filesystem::equivalent(a, b, ec);
  return !ec && same;
}

// The devices of the interface. USB: the enumerated devices (filtered by the request), then the
// probe names that are not among them; the card: its driver.
std::vector<DetectedDevice> Discover(RecorderLink& link, int interface_kind, int request,
                                     std::string& error) {
  std::vector<DetectedDevice> found;
  if (interface_kind == kInterfaceUsbConverter) {
    std::vector<DetectedDevice> listed;
    const int n = link.Detect(listed, request, true);
    // Detect's count may be negative on failure or differ from the list's size. Clamping makes -1
    // an empty list and never lets resize add blank devices.
    listed.resize(static_cast<size_t>(std::clamp(n, 0, static_cast<int>(listed.size()))));
    found = std::move(listed);
  }
  std::vector<DetectedDevice> probed;
  const int n = link.Detect(probed, request, false);
  probed.resize(static_cast<size_t>(std::clamp(n, 0, static_cast<int>(probed.size()))));
  for (DetectedDevice& device : probed) {
    // The list grows inside the loop, so a probe name is also compared with the probe names
    // accepted before it. A device listed twice would be woken twice and offered twice.
    const bool known = std::any_of(found.begin(), found.end(),
                                   [&](const DetectedDevice& d) { return SameDevice(d.name, device.name); });
    if (!known) found.push_back(std::move(device));
  }
  // Each device costs seconds to identify, so the number is limited. Enumerated devices come
  // first, so probe names are cut off first.
  if (found.size() > static_cast<size_t>(kMaxDevices)) found.resize(kMaxDevices);
  if (found.empty()) error = link.Error();
  return found;
}

// One device on its way through the search. The kind starts as the device class from Detect and
// becomes the recorder kind in IdentifyEntry.
struct Entry {
  std::string name;
  int kind = 0;
  std::string type;
  std::string serial = kNotRead;
  std::string version = kNotRead;
  bool has_72_hours = false;
};

// Sorts out the entries that IdentifyEntry could not identify or marked kNoLink because they do
// not match the request.
bool Usable(int kind) {
  return kind == TRecorderProtocol::kKindZK130 || kind == TRecorderProtocol::kKindZK133 ||
         kind == TRecorderProtocol::kKindZK131;
}

// Replaces the device class in entry.kind with a recorder kind. A recorder that does not fit the
// request is set to kNoLink, which keeps it out of the choice. No error is shown here, since other
// devices may still answer.
void IdentifyEntry(CZK470Doc& doc, int interface_kind, uint32_t mode_word, int request, Entry& entry,
                   RecorderSearchUi& ui) {
  CurrentRecorder current(doc);
  switch (entry.kind) {
    case kDeviceSdCardUsb: {
      // The second attempt repeats everything, from opening to waking, and passes a delay of 500
      // ms with the query for a recorder that is slow to answer.
      if (IdentifyZK131(doc, interface_kind, mode_word, entry.name, false, false, &ui) != 4)
        (void)IdentifyZK131(doc, interface_kind, mode_word, entry.name, false, true, &ui);
      // The kind follows from the device class, not from the answer: a recorder silent in both
      // attempts is still listed, with "N/A" as serial number and firmware.
      entry.kind = TRecorderProtocol::kKindZK131;
      entry.type = current.RecorderType();
      entry.serial = current.SerialNumber();
      entry.version = current.FirmwareVersion();
      entry.has_72_hours = current.Has72HourCapability();
      if (request != kRequestAny && request != kRequestZK131) entry.kind = kNoLink;
      break;
    }
    case kDeviceInterfaceCard:
      entry.kind = IdentifyRecorder(doc, interface_kind, mode_word, entry.name, entry.serial, entry.version,
                                    entry.has_72_hours, false, false, false, &ui);
      if (request != kRequestAny && request != kRequestCard) entry.kind = kNoLink;
      break;
    case kDeviceProbedConverter:
      // A probed name does not tell what is behind it, so this is the case that tries "Ident"
      // before the review stream.
      entry.kind = IdentifyRecorder(doc, interface_kind, mode_word, entry.name, entry.serial, entry.version,
                                    entry.has_72_hours, false, true, false, &ui);
      if (entry.kind == TRecorderProtocol::kKindZK131) entry.type = current.RecorderType();
      // Here the answer decides, not the device class: a ZK-131 found while a converter is
      // requested is dropped, and a ZK-130 is dropped when a ZK-131 is requested.
      if (request == kRequestConverter && entry.kind != TRecorderProtocol::kKindZK130 &&
          entry.kind != TRecorderProtocol::kKindZK133)
        entry.kind = kNoLink;
      if (request == kRequestZK131 && entry.kind != TRecorderProtocol::kKindZK131) entry.kind = kNoLink;
      break;
    case kDeviceUsbConverter:
      entry.kind = IdentifyRecorder(doc, interface_kind, mode_word, entry.name, entry.serial, entry.version,
                                    entry.has_72_hours, false, false, false, &ui);
      if (request != kRequestAny && request != kRequestConverter) entry.kind = kNoLink;
      break;
    default:
      break;
  }
}

}  // namespace

int GetRequestedRecorder() { return Context().requested_recorder; }
void SetRequestedRecorder(int request) { Context().requested_recorder = request; }

// Scripted user interface

void ScriptedRecorderSearchUi::ShowMessage(std::string_view text, unsigned) {
  log_.push_back("message: " + std::string(text));
}

bool ScriptedRecorderSearchUi::AskRetry(std::string_view text) {
  log_.push_back("retry: " + std::string(text));
  // Without a prepared answer the user declines, so a script that runs out ends a retry loop
  // instead of repeating it forever.
  if (retries_.empty()) return false;
  const bool retry = retries_.front();
  retries_.pop_front();
  return retry;
}

bool ScriptedRecorderSearchUi::AskRetryAfterCommError() {
  log_.push_back("comm error");
  if (comm_retries_.empty()) return false;
  const bool retry = comm_retries_.front();
  comm_retries_.pop_front();
  return retry;
}

RecorderSearchUi::Choice ScriptedRecorderSearchUi::ChooseRecorder(const std::vector<std::string>& entries) {
  std::string line = "choose: ";
  // The entries are logged on one line, for example "choose: ZK-130|ZK-130/3".
  for (size_t i = 0; i < entries.size(); ++i) line += (i == 0 ? "" : "|") + entries[i];
  log_.push_back(line);
  if (choices_.empty()) return {};
  const Choice choice = choices_.front();
  choices_.pop_front();
  return choice;
}

void ScriptedRecorderSearchUi::ShowStatus(std::string_view title, std::string_view text) {
  log_.push_back("status: " + std::string(title) + "|" + std::string(text));
}

void ScriptedRecorderSearchUi::CloseStatus() { log_.push_back("status closed"); }

// The document's link

int SendRecorderText(CZK470Doc& doc, std::string_view text, bool wait_echo) {
  // Returns 0 without an open link, which callers waiting for an echo treat like a missing echo.
  RecorderLink* link = OpenLink(doc);
  return link != nullptr ? link->SendText(text, wait_echo, 0) : 0;
}

int QueryRecorder(CZK470Doc& doc, std::string_view command, size_t answer_len, std::vector<uint8_t>& answer,
                  int delay_ms) {
  RecorderLink* link = OpenLink(doc);
  return link != nullptr ? link->Query(command, answer_len, answer, delay_ms) : -1;
}

// Returns 0 to try again and 1 to give up, so callers compare with 0. The reset is sent when the
// document has an open link; after a search that found no device there may be none.
int ResetRecorderAfterError(CZK470Doc& doc, RecorderSearchUi* ui) {
  GivenOrSearchDialogs asked(ui);
  if (OpenLink(doc) != nullptr) SendRecorderText(doc, "Reset\r", false);
  win::WindowSystem& windows = win::Windows();
  windows.MessageBeep();
  // The dialog needs the normal cursor; the search goes on under the wait cursor.
  const int depth = windows.WaitCursorDepth();
  for (int i = 0; i < depth; ++i) windows.EndWaitCursor();
  const bool retry = asked->AskRetryAfterCommError();
  // Restores the same depth as before, so that the callers' own EndWaitCursor still matches: at
  // depth 1 the cursor is ended once and begun once.
  for (int i = 0; i < depth; ++i) windows.BeginWaitCursor();
  return retry ? 0 : 1;
}

// Identification

int IdentifyZK131(CZK470Doc& doc, int interface_kind, uint32_t mode_word, const std::string& device,
                  bool show_error, bool long_delay, RecorderSearchUi* ui) {
  GivenOrSearchDialogs asked(ui);
  CurrentRecorder current(doc);
  // Set before the link is made, so that every failure below leaves "N/A" in the document and not
  // the data of an earlier recorder.
  current.FirmwareVersion() = kNotRead;
  current.SerialNumber() = kNotRead;
  current.Set72HourCapability(false);
  // Declared before the link is made, so the early returns clean up as well. The link is gone once
  // this function returns; the result is what was stored.
  LinkScope scope;
  RecorderLink* link = MakeDocumentLink(doc, interface_kind);
  if (link == nullptr) return kNoLink;
  if (!OpenDocumentLink(*link, mode_word, device, show_error, *asked)) return kNotOpened;
  WakeUp(*link);
  const std::optional<IdentAnswer> answer = QueryIdent(doc, long_delay);
  // A device that opens but does not answer as a ZK-131 gives the same result as one that does not
  // open.
  if (!answer) return kNotOpened;
  StoreIdent(doc, *answer);
  return TRecorderProtocol::kKindZK131;
}

// Tells the recorders apart by two methods: "Ident" for the ZK-131, if try_ident asks for it, then
// the review stream for the ZK-130 and ZK-130/3. The second method yields no serial number or
// firmware, so these remain "N/A".
int IdentifyRecorder(CZK470Doc& doc, int interface_kind, uint32_t mode_word, const std::string& device,
                     std::string& serial, std::string& version, bool& has_72_hours, bool ask_on_error,
                     bool try_ident, bool long_delay, RecorderSearchUi* ui) {
  GivenOrSearchDialogs given_or_dialogs(ui);
  RecorderSearchUi& asked = *given_or_dialogs;
  serial = kNotRead;
  version = kNotRead;
  LinkScope scope;
  RecorderLink* link = MakeDocumentLink(doc, interface_kind);
  if (link == nullptr) return kNoLink;
  if (!OpenDocumentLink(*link, mode_word, device, ask_on_error, asked)) return kNotOpened;
  WakeUp(*link);
  if (try_ident) {
    // A failed query is no error here; the same open link goes on to the review stream.
    if (const std::optional<IdentAnswer> answer = QueryIdent(doc, long_delay)) {
      StoreIdent(doc, *answer);
      serial = answer->ident.serial;
      version = answer->ident.version;
      has_72_hours = answer->has_72_hours;
      return TRecorderProtocol::kKindZK131;
    }
  }
  int result = kNotIdentified;
  for (;;) {
    const int kind = ReadReviewKind(doc, *link);
    if (kind == TRecorderProtocol::kKindZK130 || kind == TRecorderProtocol::kKindZK133) {
      result = kind;
      // Ends the stream that REV started.
      WakeUp(*link);
      break;
    }
    // Without ask_on_error there is a single attempt. With it the loop repeats until a recorder is
    // recognised or the user gives up.
    if (!ask_on_error || ResetRecorderAfterError(doc, &asked) != 0) break;
  }
  return result;
}

// The device search

std::string RecorderListText(int kind, std::string_view serial) {
  // The default covers whatever is not a ZK-130 or ZK-130/3, so callers must pass usable kinds. A
  // ZK-131 that did not answer reads "ZK-131   SN: N/A".
  switch (kind) {
    case TRecorderProtocol::kKindZK130:
      return "ZK-130";
    case TRecorderProtocol::kKindZK133:
      return "ZK-130/3";
    default:
      return "ZK-131   SN: " + std::string(serial);
  }
}

namespace {

// What the user made of the recorders found: one taken, a new search, the search given up with none
// usable, or the choice among several cancelled.
enum class SearchOutcome { kRecorder, kSearchAgain, kNoneUsable, kChoiceCancelled };

// The usable recorders among those identified; one is taken as it is, from several the user chooses.
SearchOutcome ChooseFoundRecorder(const std::vector<Entry>& entries, RecorderSearchUi& ui,
                                  const Entry*& chosen) {
  // Points into entries, and so does chosen afterwards: the caller must keep entries unchanged
  // while it uses the result. chosen is set just when the outcome is kRecorder.
  std::vector<const Entry*> usable;
  for (const Entry& entry : entries) {
    if (Usable(entry.kind)) usable.push_back(&entry);
  }
  if (usable.empty())
    return ui.AskRetry(platform::LoadString(kNoUsableRecorder)) ? SearchOutcome::kSearchAgain
                                                                : SearchOutcome::kNoneUsable;
  if (usable.size() == 1) {
    chosen = usable.front();
    return SearchOutcome::kRecorder;
  }
  std::vector<std::string> texts;
  for (const Entry* entry : usable) texts.push_back(RecorderListText(entry->kind, entry->serial));
  const RecorderSearchUi::Choice choice = ui.ChooseRecorder(texts);
  if (choice.pick == RecorderSearchUi::Pick::kSearchAgain) return SearchOutcome::kSearchAgain;
  // The index refers to the usable recorders, not to all entries. With two of them, index 2 or -1
  // counts as cancelled instead of reading outside the list.
  if (choice.pick == RecorderSearchUi::Pick::kCancelled || choice.index < 0 ||
      choice.index >= static_cast<int>(usable.size()))
    return SearchOutcome::kChoiceCancelled;
  chosen = usable[static_cast<size_t>(choice.index)];
  return SearchOutcome::kRecorder;
}

// Whether a recorder of the kind asked for can answer on this interface at all.
bool RequestFitsInterface(int request, int interface_kind) {
  // Names the impossible pairs; anything else passes, including a request for any recorder.
  return !((request == kRequestCard && interface_kind == kInterfaceUsbConverter) ||
           ((request == kRequestConverter || request == kRequestZK131) && interface_kind == kInterfaceCard));
}

// Each device found, asked what it is.
std::vector<Entry> IdentifyDevices(CZK470Doc& doc, int interface_kind, uint32_t mode, int request,
                                   const std::vector<DetectedDevice>& devices, RecorderSearchUi& ui) {
  // The devices are asked one after another, since they share the document's single link slot.
  std::vector<Entry> entries;
  for (const DetectedDevice& device : devices) {
    Entry entry;
    entry.name = device.name;
    entry.kind = device.kind;
    IdentifyEntry(doc, interface_kind, mode, request, entry, ui);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The chosen recorder becomes the document's current one; its kind.
int TakeFoundRecorder(CurrentRecorder& current, const Entry& chosen) {
  current.SetKind(chosen.kind);
  current.DeviceName() = chosen.name;
  // The type of the chosen recorder, not of whichever device answered "Ident" last.
  current.RecorderType() = chosen.type;
  // Identifying several devices leaves the data of the last one in the document, so it is cleared
  // first and filled again from the chosen entry. Firmware and serial number are known for the
  // ZK-131 alone.
  current.FirmwareVersion() = kNotRead;
  current.SerialNumber() = kNotRead;
  current.Set72HourCapability(false);
  if (chosen.kind == TRecorderProtocol::kKindZK131) {
    current.FirmwareVersion() = chosen.version;
    current.SerialNumber() = chosen.serial;
    current.Set72HourCapability(chosen.has_72_hours);
  }
  // The online screen draws the recorder found here.
  SetOnlineRecorder({TRecorderProtocol::ChannelCount(chosen.kind), chosen.kind});
  return chosen.kind;
}

}  // namespace

int FindRecorders(CZK470Doc& doc, int interface_kind, int mode_word, RecorderSearchUi* given_ui) {
  // Both values must be -1 for the settings to apply; a single -1 is used as it is.
  if (interface_kind == -1 && mode_word == -1) {
    interface_kind = doc.GetSettings().Int(SettingKey::kIOPortMode);
    mode_word = doc.GetSettings().Int(SettingKey::kIOPortBaseAdr);
  }
  const uint32_t mode = static_cast<uint32_t>(mode_word);
  const int request = GetRequestedRecorder();
  GivenOrSearchDialogs given_or_dialogs(given_ui);
  RecorderSearchUi& ui = *given_or_dialogs;
  // Comes before the document is touched, so an impossible request leaves the recorder data of an
  // earlier search in place.
  if (!RequestFitsInterface(request, interface_kind)) {
    ui.ShowMessage(platform::LoadString(kNoUsableRecorder), win::kMbIconInformation);
    return kNotIdentified;
  }

  CurrentRecorder current(doc);
  for (std::string* text :
       {&current.DeviceName(), &current.RecorderType(), &current.FirmwareVersion(), &current.SerialNumber()})
    text->clear();
  current.Set72HourCapability(false);
  int result = kNotIdentified;
  const std::string status_text = platform::LoadString(kSearchingText) +
                                  (interface_kind == kInterfaceUsbConverter ? " USB ...." : " AT-Card ....");
  ui.ShowStatus("Holter", status_text);
  win::Windows().BeginWaitCursor();

  // Each round starts again with a new discovery, so a recorder plugged in while a question is
  // open can be found.
  for (bool searching = true; searching;) {
    std::unique_ptr<RecorderLink> link = MakeRecorderLink(interface_kind);
    if (link == nullptr) {
      result = kNoLink;
      break;
    }
    std::string why_none;
    const std::vector<DetectedDevice> devices = Discover(*link, interface_kind, request, why_none);
    // Discovery has its own link. It is released before identification opens the same devices
    // through the document's link.
    link.reset();

    if (devices.empty()) {
      // The status window says why, behind the retry question.
      if (!why_none.empty()) ui.ShowStatus("Holter", status_text + "\n" + why_none);
      // Giving up leaves the result at kNotIdentified. On a retry the plain search text returns,
      // without the reason shown before.
      if (ResetRecorderAfterError(doc, &ui) != 0) break;
      ui.ShowStatus("Holter", status_text);
      continue;
    }

    const std::vector<Entry> entries = IdentifyDevices(doc, interface_kind, mode, request, devices, ui);
    const Entry* chosen = nullptr;
    const SearchOutcome taken = ChooseFoundRecorder(entries, ui, chosen);
    // The entries of this round are discarded and the devices are discovered anew.
    if (taken == SearchOutcome::kSearchAgain) continue;
    if (taken == SearchOutcome::kChoiceCancelled) current.SetKind(kNotIdentified);
    if (taken != SearchOutcome::kRecorder) break;
    result = TakeFoundRecorder(current, *chosen);
    searching = false;
  }

  // Every way out of the loop passes here, so the status window closes and the wait cursor begun
  // above ends exactly once.
  ui.CloseStatus();
  win::Windows().EndWaitCursor();
  return result;
}

// Resources

namespace {

using win::ControlKind;

constexpr win::DialogRow kStatusLayout{TSearchStatusDlg::kTemplateId, "Holter", "Holter", 180, 40};
constexpr win::ControlRow kStatusControls[] = {
    {TSearchStatusDlg::kTextId, ControlKind::kStatic, "Searching ....", "Suche läuft ....", 10, 8, 160, 24,
     win::kSsCenter},
};

constexpr win::DialogEntry kDialogs[] = {
    {kStatusLayout, kStatusControls},
};

// FindRecorders appends the interface to kSearchingText, as in "... recorder via" plus " USB
// ....". That text must therefore end where the name of the interface can follow, in both
// languages.
constexpr platform::TextRow kRecorderSearchTexts[] = {
    {33233,
     "VxD/sys error !\nPlease check:\n1. Appropriate device driver is installed.\n2. Holter / USB Converter "
     "is plugged in.",
     "VxD/sys-Fehler !\nBitte prüfen Sie:\n1. Der passende Gerätetreiber ist installiert.\n2. Holter / "
     "USB-Konverter ist angeschlossen."},
    {33234,
     "VxD/sys error !\nPlease check:\n1. Appropriate device driver is installed.\n2. Holter / USB Converter "
     "is plugged in.\n3. USBStack is installed.",
     "VxD/sys-Fehler !\nBitte prüfen Sie:\n1. Der passende Gerätetreiber ist installiert.\n2. Holter / "
     "USB-Konverter ist angeschlossen.\n3. Der USB-Stack ist installiert."},
    {kSearchingText, "Searching for the Holter recorder via", "Suche nach dem Holter-Rekorder über"},
    {recorder_ids::kUsableListTitle, "Holter recorders found", "Gefundene Holter-Rekorder"},
    {recorder_ids::kUsableListText, "Choose the recorder to use:", "Wählen Sie den Rekorder:"},
    {kNoUsableRecorder,
     "No suitable Holter recorder was found.\nPlease check the connection of the recorder and the interface "
     "settings.",
     "Es wurde kein passender Holter-Rekorder gefunden.\nBitte prüfen Sie den Anschluss des Rekorders und "
     "die Einstellungen der Schnittstelle."},
};

}  // namespace

// Has to run before a search, which loads its texts and the status window's template from the
// registered resources.
void AddRecorderSearchResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kDialogs);
  pack.AddTexts(kRecorderSearchTexts);
}

}  // namespace recorder
