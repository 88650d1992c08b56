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
#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace qthost {

namespace {

constexpr int kLiveWaitLookMs = 20;

// The keys typed while a live wait runs: held, and handed to the windows they were typed into
// once no wait runs, one by one in the order typed. Keys typed after a wait while some it held are
// still to come are held behind them, or they would overtake them. One for the program, as waits
// nest: a key handed on after one wait may start the next. A user typing on through a look-up (a
// printer's sheets while moving in the printer list, the scheduler's answer before a job) loses
// neither the rest of a word nor the Return nor the next command, however long the scheduler took
// on a busy machine. Esc, where it ends a wait, and a wait's time limit drop the keys of that wait.
class TypeAhead : public QObject {
 public:
  static TypeAhead& Instance() {
    static QPointer<TypeAhead> instance;
    if (instance == nullptr) instance = new TypeAhead(qApp);
    return *instance;
  }

  void BeginWait(QEventLoop& loop, bool escape_ends) {
    waits_.push_back(Wait{&loop, escape_ends, QApplication::activeModalWidget(), false, keys_.size()});
    // First among the application's filters, as the keys must not reach another first.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
  }

  // Ends the innermost wait; the keys typed during it arrive when keep holds. Whether Esc ended it.
  bool EndWait(bool keep) {
    const Wait wait = waits_.back();
    waits_.pop_back();
    if (!keep || wait.escaped)
      keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(std::min(wait.first_key, keys_.size())),
                  keys_.end());
    if (waits_.empty()) HandOnLater();
    return wait.escaped;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event == handing_on_) return false;
    const QEvent::Type type = event->type();
    const bool key = ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && event->spontaneous()) ||
                     type == QEvent::Shortcut;
    const bool pointer = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                         type == QEvent::MouseButtonDblClick || type == QEvent::Wheel;
    if (!key && !pointer) return QObject::eventFilter(watched, event);
    if (waits_.empty()) {
      if (!key || keys_.empty()) return QObject::eventFilter(watched, event);
      keys_.emplace_back(watched, event->clone());
      return true;
    }
    Wait& wait = waits_.back();
    // A modal window that opened meanwhile (a message posted from another thread) runs a loop of
    // its own and gets its input.
    if (QApplication::activeModalWidget() != wait.modal) return QObject::eventFilter(watched, event);
    if (pointer) return true;
    if (wait.escape_ends && type == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      wait.escaped = true;
      wait.loop->quit();
      return true;
    }
    keys_.emplace_back(watched, event->clone());
    return true;
  }

  // One held key handed on per turn of the event loop: what it starts (a wait, a dialog) comes
  // before the next.
  bool event(QEvent* event) override {
    if (event->type() != kHandOnEvent) return QObject::event(event);
    handing_on_scheduled_ = false;
    if (!waits_.empty()) return true;
    if (keys_.empty()) {
      qApp->removeEventFilter(this);
      return true;
    }
    auto [receiver, key] = std::move(keys_.front());
    keys_.pop_front();
    HandOnLater();
    if (receiver == nullptr) return true;
    // What the key starts may hand on the next ones in a loop of its own.
    const QEvent* outer = std::exchange(handing_on_, key.get());
    QCoreApplication::sendEvent(receiver, key.get());
    handing_on_ = outer;
    return true;
  }

 private:
  static constexpr auto kHandOnEvent = static_cast<QEvent::Type>(QEvent::User + 470);

  struct Wait {
    QEventLoop* loop;
    bool escape_ends;
    const QWidget* modal;
    bool escaped;
    // The first key typed during the wait.
    size_t first_key;
  };

  explicit TypeAhead(QObject* parent) : QObject(parent) {}

  void HandOnLater() {
    if (handing_on_scheduled_) return;
    handing_on_scheduled_ = true;
    QCoreApplication::postEvent(this, new QEvent(kHandOnEvent));
  }

  std::vector<Wait> waits_;
  std::deque<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> keys_;
  const QEvent* handing_on_ = nullptr;
  bool handing_on_scheduled_ = false;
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
  TypeAhead& input = TypeAhead::Instance();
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
  input.BeginWait(loop, escape_ends);
  loop.exec();
  const bool escaped = input.EndWait(!timed_out);
  QApplication::restoreOverrideCursor();
  if (escaped) return LiveWaitEnd::kEscape;
  return timed_out ? LiveWaitEnd::kTimeLimit : LiveWaitEnd::kDone;
}

}  // namespace qthost
