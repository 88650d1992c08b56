#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/profile_keys.h"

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
};

// The 17 parts in their fixed printing order.
const std::vector<TPrintPartRow>& PrintPartTable();

// Whether the part prints for the command: its own command, or the whole report with its switch on.
bool IsPrintPartSelected(const TPrintPartRow& row, int command, const SettingsStore& settings);

// The row of the part that a command prints alone; nullptr for any other command.
const TPrintPartRow* FindPrintPart(int command);

// The rows with a "Print\User" switch, in the order of their boxes on the "Report contents" page.
std::vector<const TPrintPartRow*> PrintPartSwitchRows();
