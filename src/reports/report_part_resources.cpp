/*
 * Supplies the fixed wording of the printed report pages in English and German.
 * AddReportPartResources loads this table into a language pack, followed by the shared unit texts
 * and the print part table's texts, so a caller makes one call per pack.
 */
#include "reports/report_part_resources.h"

#include "document/document_strings.h"
#include "platform/resources.h"
#include "reports/print_part_table.h"
#include "reports/printer_base.h"

namespace {

// Each row is an id, the English text and the German text. The rows written as kIdsSexNone + n and
// kIdsPacemakerNo + n must stay consecutive, since a stored code is added to the base id: sex code
// 2 gives 21065 + 2 = 21067, "male".
constexpr platform::TextRow kReportPartTexts[] = {
    {TPrinter::kTitleString, "Printed on", "Gedruckt am"},
    {TPrinter::kProgramNameString, "KESTROVA ZK-470 Holter-ECG", "KESTROVA ZK-470 Langzeit-EKG"},
    {kIdsLabelName, "Name", "Name"},
    {kIdsLabelPatientNumber, "Patient No.", "Patienten-Nr."},
    {kIdsLabelSex, "Sex", "Geschlecht"},
    {kIdsLabelBirthDate, "Date of birth", "Geburtsdatum"},
    {kIdsLabelAge, "Age", "Alter"},
    {kIdsLabelPacemaker, "Pacemaker", "Schrittmacher"},
    {kIdsLabelWeight, "Weight", "Gewicht"},
    {kIdsLabelHeight, "Height", "Größe"},
    {kIdsLabelStation, "Station", "Station"},
    {kIdsLabelEngine, "Analysis", "Analyse"},
    {kIdsLabelProgram, "Program", "Programm"},
    {kIdsSexNone, "-", "-"},
    {kIdsSexNone + 1, "female", "weiblich"},
    {kIdsSexNone + 2, "male", "männlich"},
    {kIdsPacemakerNo, "no", "nein"},
    {kIdsPacemakerNo + 1, "yes", "ja"},
    {kIdsYears, "years", "Jahre"},
    {kIdsHREventsTitle, "Heart rate and events:", "Herzfrequenz und Ereignisse:"},
    {kIdsCountColumn, "Count", "Anzahl"},
    {kIdsPacemakerNotAnalysed, "not analysed", "nicht analysiert"},
    {kIdsSummaryPageFault, "Error in TPrintReport::Print", "Fehler in TPrintReport::Print"},
    {kIdsStLegendFault, "Error in TPrinterSTTrend::PrintSTDescr", "Fehler in TPrinterSTTrend::PrintSTDescr"},
};

}  // namespace

void AddReportPartResources(platform::ResourcePack& pack) {
  pack.AddTexts(kReportPartTexts);
  pack.AddTexts(document::SharedUnitTexts());
  AddPrintPartTexts(pack);
}
