#include "qt/live_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace qthost {

namespace {

constexpr int kLiveWaitLookMs = 20;

// Swallows the user's input during a wait; Esc ends it where allowed. A modal window that opens
// meanwhile (a message posted from another thread) runs a loop of its own and gets its input.
class LiveWaitInput : public QObject {
 public:
  LiveWaitInput(QEventLoop& loop, bool escape_ends)
      : loop_(loop), escape_ends_(escape_ends), modal_(QApplication::activeModalWidget()) {}
  bool escaped() const { return escaped_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (QApplication::activeModalWidget() != modal_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::KeyPress:
        if (escape_ends_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
          escaped_ = true;
          loop_.quit();
        }
        return true;
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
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
  return timed_out ? LiveWaitEnd::kTimeLimit : LiveWaitEnd::kDone;
}

}  // namespace qthost
