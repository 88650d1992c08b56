#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "document/profile_keys.h"
#include "platform/resources.h"

class CZK470Doc;
class SettingsStore;
class TPrintAutoGain;
class TPrinter;
class TReportValues;

// What a report part is built with. Everything belongs to the print job's composer.
struct TPrintPartArgs {
  int full_header = 0;
  CZK470Doc* doc = nullptr;
  TReportValues* report_values = nullptr;
  // Only the parts that print ECG strips receive it; nullptr for the others.
  TPrintAutoGain* auto_gain = nullptr;
};

using TPrintPartFactory = std::function<std::unique_ptr<TPrinter>(const TPrintPartArgs&)>;

// The check box of a part's "Print\User" switch on the "Report contents" page of the print options:
// control id, its text in every language and its place in dialog units. The page orders its boxes
// by place, column by column and down each column, which is also the order of their tab stops.
struct TPrintPartBox {
  int id;
  const char* english;
  const char* german;
  int x;
  int y;
  int cx;
  int cy;
};

// A part's line under "Print part" in the main menu, which runs its first command, and that
// command's prompt (the status-bar text, a line end, the tool tip), in every language. A part
// without a line leaves the texts null.
struct TPrintPartMenu {
  const char* english;
  const char* german;
  const char* prompt_english;
  const char* prompt_german;
};

// One report part of the printed report: the commands that print it alone, the "Print\User"
// switch that puts it into the whole report with its check box, and how it is made. The one place a part's
// command and switch are named: the part's page count, the options page and the view's print commands all
// read them here.
struct TPrintPartRow {
  int number = 0;
  const char* class_name = "";
  std::array<int, 2> commands;            // 0: no second command
  std::optional<SettingKey> user_switch;  // none: never part of the whole report
  int switch_default = 0;
  TPrintPartBox box;  // only with a switch
  int full_header = 0;
  bool gets_auto_gain = false;
  TPrintPartFactory factory;
  // The one-channel variant, when "Print\Full_Dislcosure" "Channels" is not 2.
  TPrintPartFactory single_channel_factory;
  TPrintPartMenu menu{};  // null texts: no menu line
  // The part's own texts, when it does not add them itself.
  std::span<const platform::TextRow> texts{};
};

// The parts in their fixed printing order, which is also the order of their menu lines.
const std::vector<TPrintPartRow>& PrintPartTable();

// Whether the part prints for the command: its own command, or the whole report with its switch on.
bool IsPrintPartSelected(const TPrintPartRow& row, int command, const SettingsStore& settings);

// The row of the part that a command prints alone; nullptr for any other command.
const TPrintPartRow* FindPrintPart(int command);

// The rows with a "Print\User" switch, in the order of their boxes on the "Report contents" page.
std::vector<const TPrintPartRow*> PrintPartSwitchRows();

// The id of the text of a part's menu line: the parts' own run, indexed by the row's number.
inline constexpr int kPrintPartMenuTextFirst = 20160;
constexpr int PrintPartMenuText(const TPrintPartRow& row) { return kPrintPartMenuTextFirst + row.number; }

// Adds the parts' menu texts, their commands' prompts and the texts their rows hold: German to the
// German pack, English to every other one.
void AddPrintPartTexts(platform::ResourcePack& pack);
