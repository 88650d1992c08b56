#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <string>
#include <vector>

#include "win/messages.h"
#include "win/property_sheet.h"
#include "win/window.h"

// Pictures of every page of a property sheet for a reviewer. Header only, for the tests that show
// real widgets.
namespace testsupport {

// The steps for a sheet that is shown modally: one per page, which shows the page and hands the
// sheet to shoot under the name <prefix>_<page>, then Cancel.
inline std::vector<std::function<void()>> ShootEveryPage(
    const std::string& prefix, int pages,
    const std::function<void(win::Window&, const std::string&)>& shoot) {
  std::vector<std::function<void()>> steps;
  for (int i = 0; i < pages; ++i) {
    steps.push_back([prefix, i, shoot] {
      auto* sheet = dynamic_cast<win::PropertySheet*>(win::Windows().GetActiveWindow());
      ASSERT_NE(sheet, nullptr);
      ASSERT_TRUE(sheet->SetActivePage(i));
      win::Windows().RunPending();
      QCoreApplication::processEvents();
      shoot(*sheet, prefix + "_" + std::to_string(i));
    });
  }
  steps.push_back([] {
    if (auto* sheet = dynamic_cast<win::PropertySheet*>(win::Windows().GetActiveWindow()))
      sheet->PressButton(win::kIdCancel);
  });
  return steps;
}

}  // namespace testsupport
