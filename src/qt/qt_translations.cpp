/*
 * Reuses a single translator for every language, with installed_ telling both the next switch and
 * the destructor whether the application still holds it.
 */
#include "qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace qthost {

QtTranslations::QtTranslations() : translator_(std::make_unique<QTranslator>()) {}

QtTranslations::~QtTranslations() {
  if (installed_) QCoreApplication::removeTranslator(translator_.get());
}

bool QtTranslations::Use(std::string_view code) {
  // Taken out before anything can fail, so that the early returns below leave Qt's English rather
  // than the previous language.
  if (installed_) QCoreApplication::removeTranslator(translator_.get());
  installed_ = false;
  if (code.empty() || code == "en") return false;
  // "de" gives "qt_de"; load adds the .qm suffix itself.
  const QString name =
      QStringLiteral("qt_") + QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()));
  if (!translator_->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
  installed_ = QCoreApplication::installTranslator(translator_.get());
  return installed_;
}

}  // namespace qthost
