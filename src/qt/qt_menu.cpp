#include "qt/qt_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>

#include "qt/image_canvas.h"
#include "win/menu.h"
#include "win/window.h"

namespace qthost {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

void Fill(QMenu& target, const win::Menu& menu, const win::MenuItemImage& images) {
  QActionGroup* radios = nullptr;  // the run of radio entries the next one joins
  for (size_t i = 0; i < menu.Count(); ++i) {
    const win::MenuItem& item = menu.At(i);
    if (item.separator) {
      target.addSeparator();
      radios = nullptr;
      continue;
    }
    if (item.popup != nullptr) {
      QMenu* sub = target.addMenu(Text(item.text));
      sub->setEnabled(item.enabled);
      Fill(*sub, *item.popup, images);
      radios = nullptr;
      continue;
    }
    // QMenu shows the part after a tab as the accelerator text, right-aligned.
    QAction* action = target.addAction(Text(item.text));
    action->setData(item.id);
    action->setEnabled(item.enabled);
    if (images) {
      if (const QIcon icon = MenuItemIcon(images, item.id); !icon.isNull()) action->setIcon(icon);
    }
    if (item.check != 0) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    if (item.radio && item.check != 0) {
      if (radios == nullptr) {
        radios = new QActionGroup(&target);
        radios->setExclusive(true);
      }
      radios->addAction(action);
    } else {
      radios = nullptr;
    }
  }
}

}  // namespace

QIcon MenuItemIcon(const win::MenuItemImage& images, int command_id) {
  constexpr int kSize = 16;
  QImage picture(kSize, kSize, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  {
    // The canvas paints opaque pixels: what the image leaves out stays transparent.
    ImageCanvas canvas(picture, QPoint(0, 0), gfx::DeviceInfo{});
    if (!images(command_id, canvas, {0, 0, kSize, kSize})) return {};
  }
  // The disabled look comes from Qt's own greyed mode of the icon.
  return QIcon(QPixmap::fromImage(picture));
}

bool HeldKey::Repeats(const QEvent& event) {
  if (key_ == 0 || (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease)) return false;
  const auto& key = static_cast<const QKeyEvent&>(event);
  if (key.key() != key_) return false;
  if (event.type() == QEvent::KeyRelease) {
    released_at_ = key.timestamp();
    return false;
  }
  if (!released_at_ || *released_at_ == key.timestamp()) {
    released_at_.reset();
    return true;
  }
  key_ = 0;
  return false;
}

OpeningKeyScope::OpeningKeyScope(int key) : key_(key), outer_(current_) {
  current_ = this;
  // The key's next events may go to a window the press opened: they are followed wherever they go.
  QCoreApplication::instance()->installEventFilter(this);
}

OpeningKeyScope::~OpeningKeyScope() {
  QCoreApplication::instance()->removeEventFilter(this);
  current_ = outer_;
}

bool OpeningKeyScope::eventFilter(QObject* watched, QEvent* event) {
  (void)key_.Repeats(*event);
  return QObject::eventFilter(watched, event);
}

HostMenu::HostMenu() : opening_key_(OpeningKeyScope::Current()) {
  // Its sub-menus take the keys while open: the key is followed wherever it goes.
  if (opening_key_.Held()) QCoreApplication::instance()->installEventFilter(this);
}

HostMenu::~HostMenu() { QCoreApplication::instance()->removeEventFilter(this); }

bool HostMenu::eventFilter(QObject* watched, QEvent* event) {
  if (opening_key_.Repeats(*event)) return true;
  if (!opening_key_.Held()) QCoreApplication::instance()->removeEventFilter(this);
  return QMenu::eventFilter(watched, event);
}

void HostMenu::AddEntries(const win::Menu& menu, const win::MenuItemImage& images) {
  Fill(*this, menu, images);
}

void HostMenu::AddListEntries(const std::vector<std::string>& texts) {
  for (size_t i = 0; i < texts.size(); ++i) {
    // A list's text is no menu text: "&" is shown, and a tab is no accelerator.
    QString text = Text(texts[i]);
    text.replace('&', QStringLiteral("&&")).replace('\t', ' ');
    QAction* action = addAction(text);
    action->setData(static_cast<int>(i));
  }
}

void HostMenu::LightFirstEntry() {
  for (QAction* action : actions()) {
    if (action->isSeparator()) continue;
    if (action->menu() != nullptr && action->isEnabled() && activeAction() == nullptr) {
      // Lit as Down lights it: setActiveAction would open its sub-menu too, which then holds
      // the keys until it is closed.
      QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
      QMenu::keyPressEvent(&down);
    } else {
      setActiveAction(action);
    }
    return;
  }
}

void HostMenu::keyPressEvent(QKeyEvent* event) {
  // Keys reach this menu only while no sub-menu of it is open.
  if (menu_bar_keys_ && event->modifiers() == Qt::NoModifier) {
    const QAction* active = activeAction();
    const bool opens_sub = active != nullptr && active->menu() != nullptr && active->isEnabled();
    int ending = 0;
    if (event->key() == Qt::Key_Left) ending = win::kPopupEndedLeft;
    if (event->key() == Qt::Key_Right && !opens_sub) ending = win::kPopupEndedRight;
    if (event->key() == Qt::Key_Escape) ending = win::kPopupEndedEscape;
    if (ending != 0) {
      key_ending_ = ending;
      event->accept();
      hide();
      return;
    }
  }
  QMenu::keyPressEvent(event);
}

}  // namespace qthost
