/*
 * Registers the texts of the ECG screens with a resource pack and cuts the tool tip out of a
 * command's prompt. Each command row of the table holds an English and a German string of two
 * parts, the status-bar sentence and the short tip, with a line end between them; the first row is
 * a plain caption without one. AddViewResources hands this table to the pack, and ToolTipOfCommand
 * reads a prompt back by its id through the platform's string lookup. The line end is what the two
 * sides agree on, so a new command row needs it in both languages.
 */
#include "views/view_resources.h"

#include "platform/ids.h"
#include "platform/resources.h"
#include "views/caption_areas.h"
#include "views/ecg_page_window.h"
#include "views/ecg_sample_window.h"
#include "views/ecg_strip_edit_window.h"
#include "views/view_command_ids.h"

namespace {

// The time-of-day caption, then the command prompts: the status-bar text, a line end, the tool tip.
// The English tool tips are the texts the toolbars always showed.
constexpr platform::TextRow kViewTexts[] = {
    {kCaptionStringId, "Time of day", "Uhrzeit"},
    // Beat-editing strip window: toolbar 1025 (the entries of its context menu carry their prompts).
    {CECGStripWnd::kCmdSlower, "Lowers the paper speed of the strip\nSlower paper",
     "Verringert die Papiergeschwindigkeit des Streifens\nLangsamer"},
    {CECGStripWnd::kCmdFaster, "Raises the paper speed of the strip\nFaster paper",
     "Erhöht die Papiergeschwindigkeit des Streifens\nSchneller"},
    {CECGStripWnd::kCmdLarger, "Raises the amplitude of the strip\nLarger amplitude",
     "Vergrößert die Amplitude des Streifens\nGrößere Amplitude"},
    {CECGStripWnd::kCmdSmaller, "Lowers the amplitude of the strip\nSmaller amplitude",
     "Verkleinert die Amplitude des Streifens\nKleinere Amplitude"},
    // ECG page window: toolbar 1026.
    {cmd::kCentrePage, "Centres the page on the current position\nCentre the page on the current position",
     "Zentriert die Seite auf die aktuelle Position\nSeite auf die aktuelle Position zentrieren"},
    {cmd::kPrintEventStrips, "Prints the event strips\nPrint the event strips",
     "Druckt die Ereignisstreifen\nEreignisstreifen drucken"},
    {cmd::kPreviousPageOfPage, "Shows the previous page of ECG\nPrevious page",
     "Zeigt die vorige EKG-Seite\nVorige Seite"},
    {cmd::kNextPageOfPage, "Shows the next page of ECG\nNext page",
     "Zeigt die nächste EKG-Seite\nNächste Seite"},
    {cmd::kPageSlower, "Lowers the paper speed of the page\nSlower paper",
     "Verringert die Papiergeschwindigkeit der Seite\nLangsamer"},
    {cmd::kPageFaster, "Raises the paper speed of the page\nFaster paper",
     "Erhöht die Papiergeschwindigkeit der Seite\nSchneller"},
    {cmd::kPageLarger, "Raises the amplitude of the page\nLarger amplitude",
     "Vergrößert die Amplitude der Seite\nGrößere Amplitude"},
    {cmd::kPageSmaller, "Lowers the amplitude of the page\nSmaller amplitude",
     "Verkleinert die Amplitude der Seite\nKleinere Amplitude"},
    {cmd::kChannels, "Chooses the channels the page shows\nChannels shown",
     "Wählt die Kanäle, die die Seite zeigt\nAngezeigte Kanäle"},
    {cmd::kAnalysedChannels, "Chooses the channels to analyse and analyses again\nAnalysed channels",
     "Wählt die auszuwertenden Kanäle und wertet neu aus\nAusgewertete Kanäle"},
    {cmd::kAutoScroll, "Pages through the recording by itself\nAuto-scroll",
     "Blättert selbsttätig durch die Aufzeichnung\nAutomatisch blättern"},
    // ECG sample windows: toolbar 178.
    {CECGSampleWnd::kCmdTakeExample, "Takes the current position as the example\nTake the current position",
     "Übernimmt die aktuelle Position als Beispiel\nAktuelle Position übernehmen"},
    {CECGSampleWnd::kCmdNextExample, "Shows the next example of the kind\nNext example",
     "Zeigt das nächste Beispiel dieser Art\nNächstes Beispiel"},
    // Navigation commands of the navigation window.
    {cmd::kPreviousEvent, "Goes to the previous event of the chosen kinds\nPrevious event",
     "Geht zum vorigen Ereignis der gewählten Arten\nVoriges Ereignis"},
    {cmd::kNextEvent, "Goes to the next event of the chosen kinds\nNext event",
     "Geht zum nächsten Ereignis der gewählten Arten\nNächstes Ereignis"},
    {cmd::kSelectOccurringKinds, "Chooses every kind that occurs in the recording\nChoose occurring kinds",
     "Wählt alle Arten, die in der Aufzeichnung vorkommen\nVorkommende Arten wählen"},
    {cmd::kClearKindSelection, "Clears the choice of kinds\nClear choice",
     "Hebt die Auswahl der Arten auf\nAuswahl aufheben"},
    {cmd::kSetMark, "Marks the current position\nSet mark", "Markiert die aktuelle Position\nMarke setzen"},
    {cmd::kReturnToMark, "Returns to the marked position\nReturn to mark",
     "Kehrt zur markierten Position zurück\nZurück zur Marke"},
    {cmd::kGoToHRMin, "Goes to the lowest heart rate\nMinimum heart rate",
     "Geht zur niedrigsten Herzfrequenz\nMinimale Herzfrequenz"},
    {cmd::kGoToHRMax, "Goes to the highest heart rate\nMaximum heart rate",
     "Geht zur höchsten Herzfrequenz\nMaximale Herzfrequenz"},
    {cmd::kGoToSinusHRMin, "Goes to the lowest sinus rate\nMinimum sinus rate",
     "Geht zur niedrigsten Sinusfrequenz\nMinimale Sinusfrequenz"},
    {cmd::kGoToSinusHRMax, "Goes to the highest sinus rate\nMaximum sinus rate",
     "Geht zur höchsten Sinusfrequenz\nMaximale Sinusfrequenz"},
    {cmd::kGoToRRMin, "Goes to the shortest RR interval\nShortest RR",
     "Geht zum kürzesten RR-Intervall\nKürzestes RR"},
    {cmd::kGoToRRMax, "Goes to the longest RR interval\nLongest RR",
     "Geht zum längsten RR-Intervall\nLängstes RR"},
    {cmd::kGoToNNMin, "Goes to the shortest NN interval\nShortest NN",
     "Geht zum kürzesten NN-Intervall\nKürzestes NN"},
    {cmd::kGoToNNMax, "Goes to the longest NN interval\nLongest NN",
     "Geht zum längsten NN-Intervall\nLängstes NN"},
    {cmd::kGoToST1, "Goes to the deepest ST depression of channel 1\nST channel 1",
     "Geht zur tiefsten ST-Senkung von Kanal 1\nST Kanal 1"},
    {cmd::kGoToST2, "Goes to the deepest ST depression of channel 2\nST channel 2",
     "Geht zur tiefsten ST-Senkung von Kanal 2\nST Kanal 2"},
    {cmd::kGoToST3, "Goes to the deepest ST depression of channel 3\nST channel 3",
     "Geht zur tiefsten ST-Senkung von Kanal 3\nST Kanal 3"},
};

}  // namespace

// Three tables go into the pack one after another: the sample windows' texts, the entries of the
// strip window's context menu, and the table above. A strip command that stands in the context
// menu brings its prompt with ContextMenuTexts; the ones that are just on the strip's toolbar have
// theirs in kViewTexts.
void AddViewResources(platform::ResourcePack& pack) {
  pack.AddTexts(SampleWindowTexts());
  pack.AddTexts(CECGStripWnd::ContextMenuTexts());
  pack.AddTexts(kViewTexts);
}

// The string is loaded again on each call and nothing is cached here. For example, the English
// prompt of cmd::kNextPageOfPage has 26 characters before its line end, so find answers 26 and the
// text from position 27 on, "Next page", is the tip.
std::string ToolTipOfCommand(int id) {
  const std::string prompt = platform::LoadString(id);
  // The first line end counts; a further one would stay inside the tip.
  const size_t line_end = prompt.find('\n');
  // An empty prompt has no line end either and comes back empty. A prompt that ends with its line
  // end gives an empty tip, since substr accepts a start equal to the length.
  return line_end == std::string::npos ? prompt : prompt.substr(line_end + 1);
}
