/*
 * Builds a tree of view configurations from layout rows, with the factories for the classes handed
 * in by the caller instead of kept in shared state. BuildLayout passes the factory table to
 * CreateNode for each row after the first, and CreateNode asks FindNodeFactory for the maker of
 * the row's class. Built-in classes come before the caller's table, and a class without a maker,
 * or whose maker returns null, becomes a placeholder that carries its name.
 */
#include "layouts/layout_table.h"

#include <cassert>
#include <string>
#include <vector>

#include "views/fill_areas.h"
#include "views/pixel_grid.h"
#include "views/placeholder_area.h"
#include "views/window_area.h"

namespace layouts {
namespace {

gfx::Size RowMinSize(const LayoutRow& row) { return {row.min_width, row.min_height}; }
gfx::Size RowPerMille(const LayoutRow& row) { return {row.per_mille_width, row.per_mille_height}; }

template <typename Config>
std::unique_ptr<CViewAreaConfig> MakeArea(const LayoutRow& row) {
  return std::make_unique<Config>(ToPosition(row), RowMinSize(row), RowPerMille(row), row.flag != 0);
}

// For the grid classes, whose constructors take a colour and the divisions in x and y in place of
// the flag.
template <typename Config>
std::unique_ptr<CViewAreaConfig> MakeGrid(const LayoutRow& row) {
  return std::make_unique<Config>(ToPosition(row), RowMinSize(row), RowPerMille(row), row.color,
                                  row.divisions_x, row.divisions_y);
}

struct BuiltIn {
  std::string_view class_name;
  NodeFactory make;
};

// The framework's own classes, known to every table; a table's row cannot replace them.
constexpr BuiltIn kBuiltIns[] = {
    {"CViewAreaConfig", MakeArea<CViewAreaConfig>},
    {"CBlankAreaConfig", MakeArea<CBlankAreaConfig>},
    {"CSpacerAreaConfig", MakeArea<CSpacerAreaConfig>},
    {"CBackgroundAreaConfig", MakeArea<CBackgroundAreaConfig>},
    {"CPixelGridConfig", MakeGrid<CPixelGridConfig>},
    {"CECGPixelGridConfig", MakeGrid<CECGPixelGridConfig>},
    {"CStripPixelGridConfig", MakeGrid<CStripPixelGridConfig>},
    {"CHRTrendWindowConfig", MakeArea<CHRTrendWindowConfig>},
    {"CWindowAreaConfig", MakeArea<CWindowAreaConfig>},
};

const BuiltIn* FindBuiltIn(std::string_view class_name) {
  for (const BuiltIn& entry : kBuiltIns)
    if (entry.class_name == class_name) return &entry;
  return nullptr;
}

bool IsWindowClass(std::string_view class_name) {
  constexpr std::string_view kSuffix = "WindowConfig";
  return class_name.size() >= kSuffix.size() &&
         class_name.substr(class_name.size() - kSuffix.size()) == kSuffix;
}

std::unique_ptr<CViewAreaConfig> MakePlaceholder(const LayoutRow& row) {
  if (IsWindowClass(row.class_name))
    return std::make_unique<CNamedPlaceholderWindowConfig>(std::string(row.class_name), ToPosition(row),
                                                           RowMinSize(row), RowPerMille(row), row.flag != 0);
  return std::make_unique<CNamedPlaceholderAreaConfig>(std::string(row.class_name), ToPosition(row),
                                                       RowMinSize(row), RowPerMille(row), row.flag != 0);
}

}  // namespace

CPosition ToPosition(const LayoutRow& row) {
  return CPosition{CXPosition{row.x.reference, row.x.edge, row.x.offset},
                   CYPosition{row.y.reference, row.y.edge, row.y.offset}};
}

// The order of the pieces matters: duplicates are kept, and FindNodeFactory takes the first match.
// If the first and second piece both name a class, the first piece's factory is used.
std::vector<NodeFactoryEntry> JoinNodeFactories(std::initializer_list<NodeFactoryTable> pieces) {
  std::vector<NodeFactoryEntry> table;
  for (const NodeFactoryTable piece : pieces) table.insert(table.end(), piece.begin(), piece.end());
  return table;
}

// Null means that neither the built-ins nor the table know the name; an entry with a null make
// gives the same result and ends the search.
NodeFactory FindNodeFactory(NodeFactoryTable factories, std::string_view class_name) {
  if (const BuiltIn* built_in = FindBuiltIn(class_name)) return built_in->make;
  for (const NodeFactoryEntry& entry : factories)
    if (entry.class_name == class_name) return entry.make;
  return nullptr;
}

std::unique_ptr<CViewAreaConfig> CreateNode(const LayoutRow& row, NodeFactoryTable factories) {
  // A factory that makes nothing still leaves a node, so that the sibling indices of the table hold.
  if (const NodeFactory make = FindNodeFactory(factories, row.class_name)) {
    if (std::unique_ptr<CViewAreaConfig> node = make(row)) return node;
  }
  return MakePlaceholder(row);
}

// Children are added in row order. With parents 0, 0 and 1 for rows 1 to 3, the root gets rows 1
// and 2 as children and row 1 gets row 3. The caller owns the whole tree through the returned
// root, and null reports a misnumbered table.
std::unique_ptr<CViewConfiguration> BuildLayout(std::span<const LayoutRow> rows, NodeFactoryTable factories) {
  // Every built-in screen is a (1, 1, 1) root; its own position and sizes play no part.
  auto root = std::make_unique<CViewConfiguration>(1, 1, 1);
  // Row number -> node, so that a row names its parent as the table prints it.
  std::vector<CViewAreaConfig*> nodes(rows.size(), nullptr);
  if (!rows.empty()) nodes[0] = root.get();
  for (size_t i = 1; i < rows.size(); ++i) {
    const LayoutRow& row = rows[i];
    assert(row.number == static_cast<int>(i) && "rows are numbered in creation order");
    assert(row.parent >= 0 && row.parent < row.number && "a parent precedes its children");
    // Since the number equals i, parent < number means the parent's slot was filled in an earlier
    // pass, so the lookup below never meets a null pointer.
    if (row.number != static_cast<int>(i) || row.parent < 0 || row.parent >= row.number) return nullptr;
    std::unique_ptr<CViewAreaConfig> node = CreateNode(row, factories);
    // The vector only observes: the node stays at the same address when its ownership moves on, so
    // later rows can still reach it as their parent.
    nodes[i] = node.get();
    nodes[static_cast<size_t>(row.parent)]->AddChild(std::move(node));
  }
  return root;
}

}  // namespace layouts
