#include "views/application_session.h"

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

ScopedApplicationSession::ScopedApplicationSession(ApplicationSession& session) : previous_(Installed()) {
  Installed() = &session;
}

ScopedApplicationSession::~ScopedApplicationSession() { Installed() = previous_; }

}  // namespace views
