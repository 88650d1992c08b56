// The program's factory table against the 22 built-in layouts: a class name misspelt in a layout
// row, or a class whose folder left its factory out, would show a placeholder box on screen.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "layouts/default_layouts.h"
#include "layouts/layout_table.h"
#include "layouts/screen_factories.h"
#include "recorder/recorder_screen_factories.h"
#include "trends/trend_screens.h"
#include "views/layout_tree.h"

namespace {

// The parts the application joins at start-up.
std::vector<layouts::NodeFactoryEntry> ProgramTable() {
  return layouts::JoinNodeFactories({ScreenFactories(), TrendScreenFactories(), RecorderScreenFactories()});
}

TEST(NodeFactoryTable, EveryClassOfTheBuiltInLayoutsHasAFactory) {
  const std::vector<layouts::NodeFactoryEntry> program = ProgramTable();
  for (int index = 0; index < kLayoutCount; ++index) {
    const std::span<const layouts::LayoutRow> table = GetLayoutTable(index);
    ASSERT_GT(table.size(), 1u) << "layout " << index;
    // Row 0 is the root the builder makes itself.
    for (const layouts::LayoutRow& row : table.subspan(1))
      EXPECT_NE(layouts::FindNodeFactory(program, row.class_name), nullptr)
          << "layout " << index << " row " << row.number << ": no factory for " << row.class_name;
  }
}

// Lookup takes the first row of a name and the framework's classes before any row, so a second
// row, or a row for a framework class, would be dead; and each factory makes the class it is
// listed under.
TEST(NodeFactoryTable, EachRowIsTheOnlyOneOfItsClassAndMakesIt) {
  const std::vector<layouts::NodeFactoryEntry> program = ProgramTable();
  std::set<std::string_view> seen;
  for (const layouts::NodeFactoryEntry& entry : program) {
    SCOPED_TRACE(entry.class_name);
    EXPECT_TRUE(seen.insert(entry.class_name).second) << "listed twice";
    EXPECT_EQ(layouts::FindNodeFactory({}, entry.class_name), nullptr) << "a framework class";
    ASSERT_NE(entry.make, nullptr);
    const layouts::LayoutRow row{1, 0, entry.class_name, layouts::P(0), layouts::P(0), 20, 10, 1000, 1000, 1};
    const std::unique_ptr<CViewAreaConfig> node = entry.make(row);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetClassName(), entry.class_name);
  }
}

}  // namespace
