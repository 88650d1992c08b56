/*
 * Keeps one row per report part and answers from these rows which part a command prints, which
 * parts belong to a print job, which have a check box and which menu texts they need. The rows are
 * built on first use and then stay unchanged for the rest of the program. The functions all go
 * through PrintPartTable, so a change to a row reaches command lookup, selection, check boxes and
 * menu texts together. Pointers to rows handed to callers rely on that one lasting table.
 */
#include "reports/print_part_table.h"

#include <algorithm>
#include <utility>

#include "document/settings_store.h"
#include "platform/ids.h"
#include "platform/resources.h"
#include "reports/parts/print_event_chart.h"
#include "reports/parts/print_extreme_strips.h"
#include "reports/parts/print_full_disclosure.h"
#include "reports/parts/print_hourly_tables.h"
#include "reports/parts/print_hr_events_page.h"
#include "reports/parts/print_hrv.h"
#include "reports/parts/print_marker_strips.h"
#include "reports/parts/print_narrative_letter.h"
#include "reports/parts/print_pm_templates.h"
#include "reports/parts/print_report.h"
#include "reports/parts/print_sample_strips.h"
#include "reports/parts/print_st_episode_strips.h"
#include "reports/parts/print_st_page.h"
#include "reports/parts/print_template_pages.h"
#include "reports/parts/print_user_event_strips.h"
#include "reports/printer_base.h"

namespace {

using K = SettingKey;

// Becomes a row's factory, so the part class must have a constructor taking these three arguments
// in this order. The caller owns the new part, while the document and report values are only
// passed through. The header flag is read from the arguments, not from the row, so whoever fills
// them has to carry it over.
template <class Part>
std::unique_ptr<TPrinter> Make(const TPrintPartArgs& args) {
  return std::make_unique<Part>(args.full_header, args.doc, args.report_values);
}

// The parts that print ECG strips also take the job's automatic gain.
template <class Part>
std::unique_ptr<TPrinter> MakeWithGain(const TPrintPartArgs& args) {
  // The choice of factory goes with the row's automatic gain flag: the rows with true use
  // MakeWithGain and the others use Make, which ignores args.auto_gain. A row with the flag set
  // but built by Make would lose the gain.
  return std::make_unique<Part>(args.full_header, args.doc, args.report_values, args.auto_gain);
}

// The values are matched to the members of TPrintPartRow by position, so a new member there must
// be added at the same place here. Rows stand in printing order and their numbers run with it. A
// number also gives the menu text id, so renumbering moves the ids: row 11 has 20171. A second
// command of 0 means there is none. Row 12 has no switch, and therefore an empty box, and it has
// no menu line either; it prints only by its own command. Row 11 alone has a second factory, for
// one channel.
std::vector<TPrintPartRow> BuildTable() {
  // Number, class, own commands, "Print\User" switch, its default and its check box, full header,
  // automatic gain, factories (every row has one), menu line and prompt.
  // clang-format off
  return {
      {1,  "TPrintNarrativeLetter",          {cmd::kPrintLetters, cmd::kPrintNarrative}, K::kPrintLetter,           1, {1353, "Narrative &letter", "Arztbrie&f", 16, 20, 110, 10},                            1, false, Make<TPrintNarrativeLetter>, {},
       {"&Narrative letters", "&Arztbriefe",
        "Prints the narrative letters\nPrint letters",
        "Druckt die Arztbriefe\nArztbriefe drucken"}},
      {2,  "TPrintReport",                   {cmd::kPrintSummary, 0},          K::kPrintReport,           1, {1094, "&Report", "&Bericht", 16, 32, 110, 10},                                         1, false, Make<TPrintReport>, {},
       {"&Summary report", "&Befundbericht",
        "Prints the summary report\nPrint summary",
        "Druckt den Befundbericht\nBefundbericht drucken"}},
      {3,  "TPrintHREventsPage",             {cmd::kPrintHREvents, 0},         K::kPrintHREvents,         1, {1098, "&HR and events", "&HF und Ereignisse", 16, 104, 110, 10},                        0, false, Make<TPrintHREventsPage>, {},
       {"&Heart-rate events", "&Herzfrequenzereignisse",
        "Prints the heart-rate events\nPrint heart-rate events",
        "Druckt die Herzfrequenzereignisse\nHerzfrequenzereignisse drucken"}},
      {4,  "TPrintHourlyTables",             {cmd::kPrintHourlyTables, 0},     K::kPrintSummary,          1, {1095, "Summar&y", "&Zusammenfassung", 16, 44, 110, 10},                                0, false, Make<TPrintHourlyTables>, {},
       {"Hourly &tables", "&Stundentabellen",
        "Prints the hourly tables\nPrint hourly tables",
        "Druckt die Stundentabellen\nStundentabellen drucken"}},
      {5,  "TPrintEventChart",               {cmd::kPrintEventChart, 0},       K::kPrintEventChart,       1, {1064, "&Event chart", "&Ereignisübersicht", 134, 20, 110, 10},                     0, false, Make<TPrintEventChart>, {},
       {"&Event chart", "&Ereignisgrafik",
        "Prints the event chart\nPrint event chart",
        "Druckt die Ereignisgrafik\nEreignisgrafik drucken"}},
      {6,  "TPrintHRExtremeStrips",          {cmd::kPrintExtremes, 0},         K::kPrintMinMaxHR_RR,      1, {1179, "Min./ma&x. HR and RR", "Mi&n./max. HF und RR", 16, 80, 110, 10},                  0, true,  MakeWithGain<TPrintHRExtremeStrips>, {},
       {"Heart-rate and RR e&xtremes", "Herzfrequenz- und RR-E&xtreme",
        "Prints the strips of the heart-rate and RR extremes\nPrint extremes",
        "Druckt die Streifen der Herzfrequenz- und RR-Extreme\nExtreme drucken"}},
      {7,  "TPrintSinusExtremeStrips",       {cmd::kPrintSinusExtremes, 0},    K::kPrintMinMaxSinusHR_RR, 1, {1180, "M&in./max. sinus HR and RR", "M&in./max. Sinus-HF und RR", 16, 92, 110, 10},      0, true,  MakeWithGain<TPrintSinusExtremeStrips>, {},
       {"S&inus-rate and NN extremes", "S&inusfrequenz- und NN-Extreme",
        "Prints the strips of the sinus-rate and NN extremes\nPrint sinus extremes",
        "Druckt die Streifen der Sinusfrequenz- und NN-Extreme\nSinus-Extreme drucken"}},
      {8,  "TPrintSampleStrips",             {cmd::kPrintExamples, 0},         K::kPrintSamples,          1, {1096, "ECG &samples", "EK&G-Beispiele", 16, 56, 110, 10},                              0, true,  MakeWithGain<TPrintSampleStrips>, {},
       {"ECG ex&amples", "EK&G-Beispiele",
        "Prints the ECG examples\nPrint examples",
        "Druckt die EKG-Beispiele\nBeispiele drucken"}},
      {9,  "TPrintUserEventStrips",          {cmd::kPrintSamples, 0},          K::kPrintUserSections,     1, {1065, "&User sections", "Ben&utzerabschnitte", 134, 32, 110, 10},                      0, true,  MakeWithGain<TPrintUserEventStrips>, {},
       {"&User event strips", "Ben&utzerereignisse",
        "Prints the strips of the user events\nPrint user event strips",
        "Druckt die Streifen der Benutzerereignisse\nBenutzerereignisse drucken"}},
      {10, "TPrintMarkerStrips",             {cmd::kPrintMarkerStrips, 0},     K::kPrintMarker,           1, {1068, "Mar&kers", "&Marker", 134, 68, 110, 10},                                        0, true,  MakeWithGain<TPrintMarkerStrips>, {},
       {"&Marker strips", "&Markerstreifen",
        "Prints the marker strips\nPrint marker strips",
        "Druckt die Markerstreifen\nMarkerstreifen drucken"}},
      {11, "TPrintFullDisclosure",           {cmd::kPrintFullDisclosure, 0},   K::kPrintFull,             0, {1097, "&Full disclosure", "V&oll-EKG", 16, 68, 110, 10},                               0, false, Make<TPrintFullDisclosure>, Make<TPrintFullDisclosureSingle>,
       {"&Full disclosure", "&Voll-EKG",
        "Prints the full disclosure\nPrint full disclosure",
        "Druckt das Voll-EKG\nVoll-EKG drucken"}},
      {12, "TPrintFullDisclosureAtPosition", {cmd::kPrintEventStrips, 0},      std::nullopt,              0, {},                                                                                     0, false, Make<TPrintFullDisclosureAtPosition>, {}},
      {13, "TPrintSTPage",                   {cmd::kPrintSTPage, 0},           K::kPrintSTTrends,         1, {1200, "ST &trends", "ST-&Trends", 134, 56, 110, 10},                                   0, false, Make<TPrintSTPage>, {},
       {"ST pa&ge", "S&T-Seite",
        "Prints the ST page\nPrint ST page",
        "Druckt die ST-Seite\nST-Seite drucken"}},
      {14, "TPrintSTEpisodeStrips",          {cmd::kPrintSTEpisodes, 0},       K::kPrintSTEpisodes,       1, {1199, "ST e&pisodes", "ST-E&pisoden", 134, 44, 110, 10},                               0, true,  MakeWithGain<TPrintSTEpisodeStrips>, {},
       {"ST e&pisodes", "ST-E&pisoden",
        "Prints the ST episodes\nPrint ST episodes",
        "Druckt die ST-Episoden\nST-Episoden drucken"}},
      {15, "TPrintTemplatePages",            {cmd::kPrintTemplates, 0},        K::kPrintTemplates,        1, {1223, "Te&mplates", "Kla&ssen", 134, 80, 110, 10},                                     0, false, Make<TPrintTemplatePages>, {},
       {"Temp&lates", "&Klassen",
        "Prints the templates\nPrint templates",
        "Druckt die Klassen\nKlassen drucken"}},
      {16, "TPrintPMTemplates",              {cmd::kPrintPMTemplates, 0},      K::kPrintPMTemplates,      1, {1224, "Pa&cemaker templates", "S&chrittmacherklassen", 134, 92, 110, 10},                0, false, Make<TPrintPMTemplates>, {},
       {"Pa&cemaker templates", "S&chrittmacherklassen",
        "Prints the pacemaker templates\nPrint pacemaker templates",
        "Druckt die Schrittmacherklassen\nSchrittmacherklassen drucken"}},
      {17, "TPrintHRV",                      {cmd::kPrintHRV, 0},              K::kPrintHRV,              1, {1235, "HR&V", "HR&V", 134, 104, 110, 10},                                              0, false, Make<TPrintHRV>, {},
       {"Heart-rate &variability", "Herzfrequenzva&riabilität",
        "Prints the heart-rate variability\nPrint HRV",
        "Druckt die Herzfrequenzvariabilität\nHRV drucken"}},
  };
  // clang-format on
}

}  // namespace

const std::vector<TPrintPartRow>& PrintPartTable() {
  // Built by the first call, and the language makes this initialization happen once even if
  // several threads arrive together. The vector is const and never grows, so the addresses of its
  // rows stay valid; FindPrintPart and PrintPartSwitchRows return such addresses.
  static const std::vector<TPrintPartRow> table = BuildTable();
  return table;
}

// Searches both command slots of each row and returns the first match, which the table keeps
// owning. The whole-report command stands in no row, so it gives nullptr like an unknown one.
const TPrintPartRow* FindPrintPart(int command) {
  // Command 0 has to be refused because 0 also fills the empty second slot; without the test it
  // would match the first row that has only one command.
  for (const TPrintPartRow& row : PrintPartTable())
    if (command != 0 && std::find(row.commands.begin(), row.commands.end(), command) != row.commands.end())
      return &row;
  return nullptr;
}

std::vector<const TPrintPartRow*> PrintPartSwitchRows() {
  std::vector<const TPrintPartRow*> rows;
  // Row 12 is left out here, so the sort below compares only boxes that have a real place.
  for (const TPrintPartRow& row : PrintPartTable())
    if (row.user_switch) rows.push_back(&row);
  // The pair compares x first and y second, which gives the left column from top to bottom and
  // then the right one. Parts 1, 2, 4, 8, 11, 6, 7 and 3 come first, at x 16, followed by 5, 9,
  // 14, 13, 10, 15, 16 and 17 at x 134. Boxes at the same place would keep their table order.
  std::stable_sort(rows.begin(), rows.end(), [](const TPrintPartRow* a, const TPrintPartRow* b) {
    return std::pair(a->box.x, a->box.y) < std::pair(b->box.x, b->box.y);
  });
  return rows;
}

// Can be called for one pack after another: the rows carry both languages and are shared by all
// packs, and only the first call builds them.
void AddPrintPartTexts(platform::ResourcePack& pack) {
  // The pack keeps pointers to its rows, so they are made once.
  static const std::vector<platform::TextRow> menu_texts = [] {
    std::vector<platform::TextRow> rows;
    for (const TPrintPartRow& row : PrintPartTable()) {
      // A null English text marks a part without a menu line, and it then gets no prompt either.
      if (row.menu.english == nullptr) continue;
      // The menu line has an id of its own, 20163 for part 3, while the prompt is stored under the
      // id of the command that the line runs.
      rows.push_back({PrintPartMenuText(row), row.menu.english, row.menu.german});
      // Only the first command gets a prompt here; the second command of part 1 is not covered by
      // this list.
      rows.push_back({row.commands[0], row.menu.prompt_english, row.menu.prompt_german});
    }
    return rows;
  }();
  pack.AddTexts(menu_texts);
  for (const TPrintPartRow& row : PrintPartTable()) pack.AddTexts(row.texts);
}

// A part's own command prints it whatever its switch says, so the full disclosure can be printed
// alone while it is switched off for the whole report.
bool IsPrintPartSelected(const TPrintPartRow& row, int command, const SettingsStore& settings) {
  // Empty slots are skipped so that a command of 0 selects nothing.
  for (const int own : row.commands)
    if (own != 0 && own == command) return true;
  // The order of the tests matters: the switch is dereferenced only after has_value, since a part
  // without one has no setting to read. Such a part stays out of the whole report.
  return command == cmd::kPrintWholeReport && row.user_switch.has_value() &&
         settings.Int(*row.user_switch) != 0;
}
