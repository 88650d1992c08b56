#include "win/win_strings.h"

#include "platform/resources.h"
#include "win/data_exchange.h"

namespace win {
namespace {

// The window system's own texts: the messages of data exchange and the buttons of property
// sheets and message boxes, as the platform shows them in each language.
constexpr platform::TextRow kWindowSystemTexts[] = {
    {kIdsParseInt, "Please enter an integer.", "Geben Sie eine ganze Zahl ein."},
    {kIdsParseReal, "Please enter a number.", "Geben Sie eine Zahl ein."},
    {kIdsParseIntRange, "Please enter an integer between %1 and %2.",
     "Geben Sie eine ganze Zahl zwischen %1 und %2 ein."},
    {kIdsParseRealRange, "Please enter a number between %1 and %2.",
     "Geben Sie eine Zahl zwischen %1 und %2 ein."},
    {kIdsParseStringSize, "Please enter no more than %1 characters.", "Geben Sie höchstens %1 Zeichen ein."},
    {kIdsParseRadioButton, "Please select a button.", "Wählen Sie eine Schaltfläche aus."},
    {kIdsParseByte, "Please enter an integer between 0 and 255.",
     "Geben Sie eine ganze Zahl zwischen 0 und 255 ein."},
    {kIdsParseUInt, "Please enter a positive integer.", "Geben Sie eine positive ganze Zahl ein."},
    {kIdsParseDateTime, "Please enter a date and/or time.", "Geben Sie ein Datum und/oder eine Uhrzeit ein."},
    {kIdsSheetOk, "OK", "OK"},
    {kIdsSheetCancel, "Cancel", "Abbrechen"},
    {kIdsSheetApply, "&Apply", "Ü&bernehmen"},
    {kIdsSheetHelp, "Help", "Hilfe"},
    {kIdsBoxYes, "&Yes", "&Ja"},
    {kIdsBoxNo, "&No", "&Nein"},
    {kIdsBoxRetry, "&Retry", "&Wiederholen"},
    {kIdsBoxAbort, "&Abort", "&Abbrechen"},
    {kIdsBoxIgnore, "&Ignore", "&Ignorieren"},
    {kIdsPrintNotAccepted, "The printer \"%1\" did not accept the print job; nothing was printed.\n\n%2",
     "Der Drucker \"%1\" hat den Druckauftrag nicht angenommen; es wurde nichts gedruckt.\n\n%2"},
};

}  // namespace

void AddWindowSystemResources(platform::ResourcePack& pack) { pack.AddTexts(kWindowSystemTexts); }

}  // namespace win
