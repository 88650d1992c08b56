/*
 * Keeps a pointer to the installed session, with a default object standing in while it is null,
 * and runs the analysis follow-up ahead of saves through whichever one serves.
 */
#include "views/application_session.h"

#include "document/zk470_doc.h"

namespace views {
namespace {

ApplicationSession*& Installed() {
  static ApplicationSession* session = nullptr;
  return session;
}

}  // namespace

ApplicationSession& Session() {
  static ApplicationSession defaults;
  ApplicationSession* session = Installed();
  return session != nullptr ? *session : defaults;
}

void SetApplicationSession(ApplicationSession* session) { Installed() = session; }

void BringAnalysisUpToDate(CZK470Doc& doc) {
  Session().UpdateAnalysisAfterEdits(doc);
  doc.UpdateTemplateClassCounts();
}

void PrepareSaveQuestion(CZK470Doc& doc) {
  if (doc.IsModified() && !doc.GetPathName().empty()) BringAnalysisUpToDate(doc);
}

bool SaveRecording(CZK470Doc& doc) {
  BringAnalysisUpToDate(doc);
  return doc.DoFileSave();
}

// The old pointer is read before the body replaces it. Nested scopes must end in reverse order, or
// an ended session is put back.
ScopedApplicationSession::ScopedApplicationSession(ApplicationSession& session) : previous_(Installed()) {
  Installed() = &session;
}

ScopedApplicationSession::~ScopedApplicationSession() { Installed() = previous_; }

}  // namespace views
