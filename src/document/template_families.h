#pragma once

#include "document/beat_class.h"
#include "document/template_class_entry.h"

// The one mapping between the beat classes that have templates and the families of the template
// review: the document's template rows and the beat editor both read it. -1 where there is none.
constexpr int TemplateFamilyOfBeatClass(int beat_class) {
  switch (beat_class) {
    case kClassVES:
      return TTemplateClassEntry::kFamilyVES;
    case kClassNormal:
      return TTemplateClassEntry::kFamilyNormal;
    case kClassArtefact:
      return TTemplateClassEntry::kFamilyArtefact;
    case kClassSVES:
      return TTemplateClassEntry::kFamilySVES;
    default:
      return -1;
  }
}

constexpr int BeatClassOfTemplateFamily(int family) {
  switch (family) {
    case TTemplateClassEntry::kFamilyVES:
      return kClassVES;
    case TTemplateClassEntry::kFamilyNormal:
      return kClassNormal;
    case TTemplateClassEntry::kFamilyArtefact:
      return kClassArtefact;
    case TTemplateClassEntry::kFamilySVES:
      return kClassSVES;
    default:
      return -1;
  }
}
