/*
 * Keeps the analysis run's messages in one table, each with its English and German wording under a
 * numeric id. AddAnalysisTexts puts the table into a resource pack, and AnalysisText looks an id
 * up in the current resources, with the same table as its English fallback. Callers get the
 * wording unformatted and fill in the reason for a failure themselves.
 */
#include "analysis/analysis_texts.h"

#include "platform/text_or_english.h"

namespace analysis {
namespace {

// Each row is id, English, German. Where a text takes a reason, both languages need the same
// single %s, because the caller formats whichever one it gets with the same argument. The long
// texts are joined from adjacent literals, so each piece has to carry its own space or \n at the
// seam.
constexpr platform::TextRow kAnalysisTexts[] = {
    {texts::kAnalysisFailed, "The analysis failed.\n%s", "Die Analyse ist fehlgeschlagen.\n%s"},
    {texts::kEngineBusy, "The analysis engine is still busy with another recording.",
     "Die Analyse ist noch mit einer anderen Aufzeichnung beschäftigt."},
    {texts::kErrorCaption, "Error", "Fehler"},
    {texts::kRecordingUnreadable, "The recording cannot be read:\n%s",
     "Die Aufzeichnung kann nicht gelesen werden:\n%s"},
    {texts::kSTAnalysisFailed, "The ST analysis failed.\n%s", "Die ST-Analyse ist fehlgeschlagen.\n%s"},
    {texts::kTemplateClassesFull, "To much template-classes !", "Zu viele Klassen!"},
    {texts::kPMClassesFull, "To much PM-template-classes !", "Zu viele Schrittmacherklassen!"},
    {texts::kShapeFromFewBeats,
     "The beats could be classified only in part: no normal beat shape could be learned reliably "
     "(the signal is probably too noisy). The beats were classified by a shape of only a few beats, "
     "and their classes may be wrong.\n"
     "Check the electrodes' signal or the channels chosen for analysis and analyse again, or check "
     "and edit the beats by hand.",
     "Die Schläge konnten nur zum Teil klassifiziert werden: Es ließ sich keine verlässliche Form "
     "des Normalschlags lernen (das Signal ist wahrscheinlich zu verrauscht). Die Schläge wurden "
     "nach einer Form aus nur wenigen Schlägen klassifiziert, ihre Klassen können falsch sein.\n"
     "Prüfen Sie das Signal der Elektroden oder die für die Analyse gewählten Kanäle und "
     "analysieren Sie erneut, oder prüfen und bearbeiten Sie die Schläge von Hand."},
    {texts::kNoShapeLearned,
     "The beats could not be classified: no normal beat shape could be learned (the signal is "
     "probably too noisy). The beats were found but left unclassified.\n"
     "Check the electrodes' signal or the channels chosen for analysis and analyse again, or "
     "classify the beats by hand.",
     "Die Schläge konnten nicht klassifiziert werden: Es ließ sich keine Form des Normalschlags "
     "lernen (das Signal ist wahrscheinlich zu verrauscht). Die Schläge wurden gefunden, aber nicht "
     "klassifiziert.\n"
     "Prüfen Sie das Signal der Elektroden oder die für die Analyse gewählten Kanäle und "
     "analysieren Sie erneut, oder klassifizieren Sie die Schläge von Hand."},
};

}  // namespace

void AddAnalysisTexts(platform::ResourcePack& pack) { pack.AddTexts(kAnalysisTexts); }

// A %s is still in the returned text: TSTProgressDlg::OnEndMessage, for one, passes
// kSTAnalysisFailed through document::FormatText with the worker's error.
std::string AnalysisText(int id) { return platform::TextOrEnglish(id, kAnalysisTexts); }

}  // namespace analysis
