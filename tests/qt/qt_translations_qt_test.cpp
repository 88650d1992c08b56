#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <filesystem>

#include "qt/qt_test_app.h"
#include "qt/qt_translations.h"

namespace {

struct QtText {
  const char* what;
  const char* context;
  const char* english;
};

// Texts of Qt's own dialogs that the program opens: folder picker, colour dialog, print dialog and
// print preview, message box buttons.
constexpr QtText kQtTexts[] = {
    {"folder picker", "QFileDialog", "Look in:"},
    {"colour dialog title", "QColorDialog", "Select Color"},
    {"print dialog title", "QPrintDialog", "Print"},
    {"print preview title", "QPrintPreviewDialog", "Print Preview"},
    {"message box button", "QPlatformTheme", "Cancel"},
};

QString Shown(const QtText& text) { return QCoreApplication::translate(text.context, text.english); }

TEST(QtTranslations, QtDialogsSpeakTheChosenLanguage) {
  qthost::testing_support::TestApp();
  const std::filesystem::path folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString();
  if (!std::filesystem::exists(folder / "qt_de.qm"))
    GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n): " << folder;

  qthost::QtTranslations translations;
  ASSERT_TRUE(translations.Use("de"));
  for (const QtText& text : kQtTexts) {
    SCOPED_TRACE(text.what);
    EXPECT_NE(Shown(text).toStdString(), text.english);
  }
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), "Suchen in:");

  // Back to English, and a language Qt has no catalogue for: Qt's own English texts.
  for (const char* code : {"en", "xx", ""}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(translations.Use(code));
    for (const QtText& text : kQtTexts) EXPECT_EQ(Shown(text).toStdString(), text.english) << text.what;
  }
}

// The catalogue goes with the object: nothing of it stays installed after it.
TEST(QtTranslations, EndingRemovesTheCatalogue) {
  qthost::testing_support::TestApp();
  {
    qthost::QtTranslations translations;
    if (!translations.Use("de")) GTEST_SKIP() << "Qt's German catalogue is not installed";
  }
  EXPECT_EQ(Shown(kQtTexts[0]).toStdString(), kQtTexts[0].english);
}

}  // namespace
