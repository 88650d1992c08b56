#include "dialogs/dialogs_context.h"

#include "platform/process_context.h"

namespace dialogs {

DialogsContext& Context() {
  static DialogsContext context;
  return context;
}

}  // namespace dialogs

namespace {

// A fresh process has shown no busy dialog, formats dates by the program's own default locale and
// has no pacemaker or address-block choice of the patient sheet.
[[maybe_unused]] const bool kDialogsResetRegistered =
    platform::RegisterProcessReset(platform::ProcessLayer::kDialogs, [] { dialogs::Context().Reset(); });

}  // namespace
