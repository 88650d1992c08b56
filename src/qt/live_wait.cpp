#include "qt/live_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

namespace qthost {

namespace {

constexpr int kLiveWaitLookMs = 20;
// Keys typed during a wait this short arrive after it, in order: a user typing on through a brief
// look-up (a printer's sheets while moving in the printer list) must not lose the rest of the
// word or the Return. After a longer wait, or one ended by Esc or its time limit, they are dropped.
constexpr int kTypeAheadMs = 2000;

// Holds the user's input during a wait; Esc ends it where allowed. Keys and the shortcuts they
// trigger are kept to be delivered after the wait, the pointer's input is dropped. A modal window
// that opens meanwhile (a message posted from another thread) runs a loop of its own and gets its
// input.
class LiveWaitInput : public QObject {
 public:
  LiveWaitInput(QEventLoop& loop, bool escape_ends)
      : loop_(loop), escape_ends_(escape_ends), modal_(QApplication::activeModalWidget()) {}
  bool escaped() const { return escaped_; }

  // Posts the keys held, in the order they came, to the objects still there.
  void DeliverKeys() {
    for (auto& [receiver, event] : keys_)
      if (receiver) QCoreApplication::postEvent(receiver, event.release());
    keys_.clear();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (QApplication::activeModalWidget() != modal_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::KeyPress:
        if (escape_ends_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
          escaped_ = true;
          loop_.quit();
          return true;
        }
        keys_.emplace_back(watched, event->clone());
        return true;
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
        keys_.emplace_back(watched, event->clone());
        return true;
      // A field that takes the key itself still says so, or a shortcut would fire in its place
      // when the keys are delivered.
      case QEvent::ShortcutOverride:
        return QObject::eventFilter(watched, event);
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        return true;
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  QEventLoop& loop_;
  bool escape_ends_;
  const QWidget* modal_;
  bool escaped_ = false;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> keys_;
};

}  // namespace

LiveWaitEnd WaitLive(const std::function<bool()>& done, int time_limit_ms, bool escape_ends) {
  if (done()) return LiveWaitEnd::kDone;
  QElapsedTimer waited;
  waited.start();
  if (qApp == nullptr || QThread::currentThread() != qApp->thread()) {
    // No windows to keep live here: a plain wait.
    while (!done()) {
      if (time_limit_ms > 0 && waited.hasExpired(time_limit_ms)) return LiveWaitEnd::kTimeLimit;
      QThread::msleep(kLiveWaitLookMs);
    }
    return LiveWaitEnd::kDone;
  }
  QEventLoop loop;
  LiveWaitInput input(loop, escape_ends);
  bool timed_out = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) {
      loop.quit();
    } else if (time_limit_ms > 0 && waited.hasExpired(time_limit_ms)) {
      timed_out = true;
      loop.quit();
    }
  });
  poll.start(kLiveWaitLookMs);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  qApp->installEventFilter(&input);
  loop.exec();
  qApp->removeEventFilter(&input);
  QApplication::restoreOverrideCursor();
  if (input.escaped()) return LiveWaitEnd::kEscape;
  if (timed_out) return LiveWaitEnd::kTimeLimit;
  if (!waited.hasExpired(kTypeAheadMs)) input.DeliverKeys();
  return LiveWaitEnd::kDone;
}

}  // namespace qthost
