#include "analysis/analysis_texts.h"

#include "platform/text_or_english.h"

namespace analysis {
namespace {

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
};

}  // namespace

void AddAnalysisTexts(platform::ResourcePack& pack) { pack.AddTexts(kAnalysisTexts); }

std::string AnalysisText(int id) { return platform::TextOrEnglish(id, kAnalysisTexts); }

}  // namespace analysis
