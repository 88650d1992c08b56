#pragma once

namespace platform {
class ResourcePack;
}

// Texts of the envelope printing.
inline constexpr int kIdsNoPrinterSelected = 29700;
inline constexpr int kIdsInsuranceEnvelope = 29701;
inline constexpr int kIdsPatientEnvelope = 29702;
inline constexpr int kIdsReferToEnvelope = 29703;
inline constexpr int kIdsReferredByEnvelope = 29704;
// The envelope dialog's first line, naming the printer (%1) the envelope goes to.
inline constexpr int kIdsEnvelopeTray = 29705;
// A narrative letter that could not be made: %s is the step that failed.
inline constexpr int kIdsLetterNotCreated = 61302;
// Why the letter template could not be read, after 61302: %s the template, and for 61306 why.
inline constexpr int kIdsLetterTemplateMissing = 61305;
inline constexpr int kIdsLetterTemplateUnreadable = 61306;
inline constexpr int kIdsLetterTemplateNotAFile = 61307;  // the reason of 61306 for a folder or pipe

// Adds the texts and dialog templates of the reports to a pack: German to the German pack,
// English to every other one.
void AddReportResources(platform::ResourcePack& pack);
