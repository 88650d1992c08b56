#include "views/beat_edit_target.h"

#include "analysis/example_strips.h"
#include "document/document_host.h"
#include "document/zk470_doc.h"
#include "views/application_session.h"
#include "views/area_messages.h"
#include "views/hit_record.h"
#include "views/window_area.h"
#include "win/window.h"

analysis::TBeatEditRequest CAnalysisBeatEditTarget::ToEditorRequest(const TBeatEditRequest& request) {
  analysis::TBeatEditRequest out;
  out.window = request.window;
  out.x = request.x;
  out.y = request.y;
  out.off_beat = request.off_beat;
  out.position = request.position;
  out.beat_index = request.beat_index;
  out.key_flags = request.key_flags;
  out.direct = request.direct;
  out.command = request.command;
  // Passed on as it stands: the windows send 0 for a beat of the template class on show, whose
  // entry must then stay put (a pending relabel) so that the page does not change under the user.
  out.in_selected_class = request.not_in_selected_class;
  out.beat_class = request.beat_class;
  return out;
}

int CAnalysisBeatEditTarget::EventAtPoint(const analysis::TBeatEditRequest& request) {
  auto* window =
      dynamic_cast<CAreaWnd*>(win::Window::FromHandle(static_cast<win::WindowHandle>(request.window)));
  if (window == nullptr || window->GetConfig() == nullptr) return -1;
  CHitRecord hit{request.x, request.y};
  hit.index = -1;
  window->GetConfig()->BroadcastUntilHandled(areamsg::kEventAtPoint,
                                             static_cast<win::WParam>(request.key_flags),
                                             reinterpret_cast<win::LParam>(&hit));
  if (hit.position == SamplePos(-1) || hit.kind != CHitRecord::kBeat) return -1;
  return hit.index;
}

void CAnalysisBeatEditTarget::ExecuteCommand(CZK470Doc& document, const TBeatEditRequest& request) {
  TBeatEditor editor(document, 1);
  editor.GetHooks().event_at_point = &CAnalysisBeatEditTarget::EventAtPoint;
  // The analysis run that owns the ST analysis is the application's.
  editor.GetHooks().st_reanalysis = [](CZK470Doc& doc) { views::Session().RunSTAnalysisAfterEdit(doc); };
  editor.ExecuteCommand(ToEditorRequest(request));
}

void CAnalysisBeatEditTarget::CheckExampleStrips(CZK470Doc& document) {
  analysis::CheckExampleStrips(document);
}

CBeatEditTarget& AnalysisBeatEditTarget() {
  static CAnalysisBeatEditTarget target;
  return target;
}
