/*
 * Builds the dialog templates that tell the user how to prepare a recorder and that ask for the
 * recording length. A table of words per recorder is put into five shared sentences in English and
 * German; the lines become controls, the controls become dialog entries, and
 * AddRecordingPromptResources registers these with a pack. Each stage points into the one before,
 * so all three are function statics built in that order. TemplateFor picks the prompt for a
 * recorder, and the length dialog keeps its answer in choice.
 */
#include "dialogs/recording_prompt_dlgs.h"

#include <array>
#include <iterator>
#include <span>
#include <string>

#include "document/document_strings.h"
#include "platform/resources.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;

using Prompt = TRecordingPromptDlg;
using Length = TRecordingLengthDlg;

// Every prompt has the same frame: five lines of text over OK and Cancel. The sentences are the
// same for every recorder but for the words each one fills in (each "%s" in turn).
constexpr int kPromptWidth = 250;
// The buttons end at 98 + 14 = 112, so the frame leaves 8 units below them.
constexpr int kPromptHeight = 120;

struct PromptText {
  const char* english;
  const char* german;
};

constexpr PromptText kPrepareSentence = {"Prepare the %s for the new recording:",
                                         "Bereiten Sie den %s für die neue Aufnahme vor:"};
// No space stands before "%s": the words put in bring their own, as " and the SD card" does.
constexpr PromptText kBatterySentence = {"1. Insert a new battery%s.",
                                         "1. Legen Sie eine neue Batterie%s ein."};
constexpr PromptText kConnectSentence = {"2. Connect the recorder and the PC with the %s.",
                                         "2. Verbinden Sie Rekorder und PC mit dem %s."};
constexpr PromptText kSwitchOnSentence = {"3. Switch the recorder on (LED flashing).",
                                          "3. Schalten Sie den Rekorder ein (LED blinkt)."};
constexpr PromptText kAttachSentence = {
    "Attach the electrodes of the %s channels%s, then press OK to program the recorder.",
    "Legen Sie die Elektroden der %s Kanäle an%s und drücken Sie OK, um den Rekorder zu programmieren."};

// What one recorder fills into the sentences.
struct RecorderWords {
  int template_id;
  PromptText name;
  PromptText card;  // after the battery
  PromptText cable;
  PromptText channels;
  PromptText colours;  // after the channels
};

// For places where a recorder adds nothing to the sentence, and for arguments that a sentence has
// no use for.
constexpr PromptText kNoWords = {"", ""};
constexpr PromptText kOptoCable = {"opto-cable", "Optokabel"};
constexpr PromptText kUsbCable = {"USB cable", "USB-Kabel"};
constexpr PromptText kSdCard = {" and the SD card", " und die SD-Karte"};
constexpr PromptText kTwoChannels = {"two", "zwei"};
constexpr PromptText kThreeChannels = {"three", "drei"};

// Each row gives one prompt; a new recorder needs a row here and a case in TemplateFor. The two
// ZK-131 rows differ only in their template and in the electrode colours named.
constexpr RecorderWords kPromptRecorders[] = {
    {Prompt::kZK130TemplateId, {"ZK-130", "ZK-130"}, kNoWords, kOptoCable, kTwoChannels, kNoWords},
    {Prompt::kZK133TemplateId, {"ZK-130/3", "ZK-130/3"}, kNoWords, kOptoCable, kThreeChannels, kNoWords},
    {Prompt::kZK131TemplateId,
     {"ZK-131", "ZK-131"},
     kSdCard,
     kUsbCable,
     kThreeChannels,
     {" (IEC colours)", " (IEC-Farben)"}},
    {Prompt::kZK131UnitsTemplateId,
     {"ZK-131", "ZK-131"},
     kSdCard,
     kUsbCable,
     kThreeChannels,
     {" (AHA colours)", " (AHA-Farben)"}},
};
constexpr size_t kPromptCount = std::size(kPromptRecorders);

// One prompt's lines of text in both languages.
struct PromptLines {
  // Must equal the number of sentences in ComposePromptLines and of line() calls in
  // MakePromptControls.
  static constexpr size_t kCount = 5;
  std::array<std::string, kCount> english;
  std::array<std::string, kCount> german;
};

// Pairs each sentence with up to two fillings. For kZK131TemplateId the last English line becomes
// "Attach the electrodes of the three channels (IEC colours), then press OK to program the
// recorder."
PromptLines ComposePromptLines(const RecorderWords& words) {
  struct Sentence {
    PromptText text;
    PromptText first;
    PromptText second;
  };
  const Sentence sentences[PromptLines::kCount] = {
      {kPrepareSentence, words.name, kNoWords},         {kBatterySentence, words.card, kNoWords},
      {kConnectSentence, words.cable, kNoWords},        {kSwitchOnSentence, kNoWords, kNoWords},
      {kAttachSentence, words.channels, words.colours},
  };
  PromptLines lines;
  for (size_t i = 0; i < PromptLines::kCount; ++i) {
    const Sentence& s = sentences[i];
    lines.english[i] = document::FormatText(s.text.english, s.first.english, s.second.english);
    lines.german[i] = document::FormatText(s.text.german, s.first.german, s.second.german);
  }
  return lines;
}

// The controls point into lines, which must outlive them.
std::array<win::ControlRow, PromptLines::kCount + 2> MakePromptControls(const PromptLines& lines) {
  const auto line = [&lines](size_t i, int x, int y, int cx, int cy) {
    return win::ControlRow{
        -1, ControlKind::kStatic, lines.english[i].c_str(), lines.german[i].c_str(), x, y, cx, cy};
  };
  return {
      line(0, 10, 8, 230, 10),
      line(1, 16, 24, 224, 10),
      line(2, 16, 36, 224, 10),
      line(3, 16, 48, 224, 10),
      line(4, 10, 64, 230, 26),
      win::ControlRow{win::kIdOk, ControlKind::kDefPushButton, "OK", "OK", 70, 98, 50, 14},
      win::ControlRow{win::kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 130, 98, 50, 14},
  };
}

constexpr win::DialogRow kLengthLayout{Length::kTemplateId, "Recording length", "Aufnahmedauer", 160, 92};
// The three radio buttons need consecutive ids in rising order of hours, since the choice is
// counted from kLengthId; only the first carries the group flag.
constexpr win::ControlRow kLengthControls[] = {
    {-1, ControlKind::kGroupBox, "Length of the recording", "Dauer der Aufnahme", 8, 6, 144, 58},
    {Length::kLengthId, ControlKind::kRadioButton, "&24 hours", "&24 Stunden", 20, 20, 120, 10, 0,
     win::kCtlGroup},
    {Length::kLengthId + 1, ControlKind::kRadioButton, "&48 hours", "&48 Stunden", 20, 34, 120, 10},
    {Length::kLengthId + 2, ControlKind::kRadioButton, "&72 hours", "&72 Stunden", 20, 48, 120, 10},
    {win::kIdOk, ControlKind::kDefPushButton, "OK", "OK", 22, 70, 50, 14},
    {win::kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 88, 70, 50, 14},
};

// Built once: the templates keep pointers to the entries and their texts.
std::span<const win::DialogEntry> RecordingPromptDialogs() {
  // The strings must be in their final place before c_str() is taken: a short string may hold its
  // characters inside itself, so a pointer taken before a copy or move could dangle.
  static const auto lines = [] {
    std::array<PromptLines, kPromptCount> composed;
    for (size_t i = 0; i < kPromptCount; ++i) composed[i] = ComposePromptLines(kPromptRecorders[i]);
    return composed;
  }();
  // Statics in a function are initialised in the order they are written, so lines is complete
  // here.
  static const auto controls = [] {
    std::array<std::array<win::ControlRow, PromptLines::kCount + 2>, kPromptCount> made{};
    for (size_t i = 0; i < kPromptCount; ++i) made[i] = MakePromptControls(lines[i]);
    return made;
  }();
  static const auto dialogs = [] {
    std::array<win::DialogEntry, kPromptCount + 1> entries{};
    for (size_t i = 0; i < kPromptCount; ++i) {
      entries[i] = {
          {kPromptRecorders[i].template_id, "New recording", "Neue Aufnahme", kPromptWidth, kPromptHeight},
          controls[i]};
    }
    // The length dialog takes the extra entry after the prompts, at index 4.
    entries[kPromptCount] = {kLengthLayout, kLengthControls};
    return entries;
  }();
  return dialogs;
}

}  // namespace

int TRecordingPromptDlg::TemplateFor(int recorder_kind, int units) {
  switch (recorder_kind) {
    case 2:
      return kZK130TemplateId;
    case 3:
      return kZK133TemplateId;
    case 4:
      // Units 1 picks the prompt that names the AHA colours, any other value the one with the IEC
      // colours; the other kinds ignore the setting.
      return units == 1 ? kZK131UnitsTemplateId : kZK131TemplateId;
    default:
      return 0;
  }
}

// With the button kLengthId + 1 chosen, choice is 1 and RecordingHours() gives (1 + 1) x 24 = 48.
void TRecordingLengthDlg::DoDataExchange(win::DataExchange& dx) { win::DdxRadio(dx, kLengthId, choice); }

// The entries are built by the first call and shared by later ones, so several packs can refer to
// the same tables.
void AddRecordingPromptResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, RecordingPromptDialogs());
}
