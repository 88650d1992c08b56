#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "views/layout_tree.h"

namespace layouts {

// One anchor as the tables print it: P/e/+n is {-1, e, n}, Si/e/+n is {i, e, n}.
struct Anchor {
  int reference = -1;
  int edge = 0;
  int offset = 0;
};

inline constexpr Anchor P(int edge, int offset = 0) { return {-1, edge, offset}; }
inline constexpr Anchor S(int sibling, int edge, int offset = 0) { return {sibling, edge, offset}; }

// One row of a layout table, in the builder's creation order. Row 0 is the root.
struct LayoutRow {
  int number = 0;
  int parent = -1;
  std::string_view class_name;
  Anchor x;
  Anchor y;
  int min_width = 0;
  int min_height = 0;
  int per_mille_width = 0;
  int per_mille_height = 0;
  // Clip for plain areas, focusable for window nodes, 0 for pixel grids.
  int flag = 0;
  // The one class-specific number: variant, sample slot, channel or class slot.
  int argument = 0;
  // Pixel grids only.
  uint32_t color = 0;
  int divisions_x = 0;
  int divisions_y = 0;
};

CPosition ToPosition(const LayoutRow& row);

// Makes the node of a row: a plain function, so that a table of them is a constant.
using NodeFactory = std::unique_ptr<CViewAreaConfig> (*)(const LayoutRow& row);

// One row of a factory table: the class name a layout row gives, and the factory of that class.
struct NodeFactoryEntry {
  std::string_view class_name;
  NodeFactory make = nullptr;
};

// A factory table, class names unique. Each folder keeps the rows of its own classes beside them;
// the program hands the builders one table of them all.
using NodeFactoryTable = std::span<const NodeFactoryEntry>;

// The pieces in the given order, as one table.
std::vector<NodeFactoryEntry> JoinNodeFactories(std::initializer_list<NodeFactoryTable> pieces);

// The factory of a class: the framework's own classes (known to every table, never replaced),
// then the table's; nullptr when neither has the class.
NodeFactory FindNodeFactory(NodeFactoryTable factories, std::string_view class_name);

// The factory's node. A class the table lacks becomes a named placeholder (a box naming the class;
// window classes, "...WindowConfig", a placeholder window that hosts the row's children): the
// program's table has every class of the built-in screens, but tests build them from a piece of it.
std::unique_ptr<CViewAreaConfig> CreateNode(const LayoutRow& row, NodeFactoryTable factories);

// Builds the tree of a table from the factories: row 0 is the root (kind 1, sub-kind 1, flag 1),
// every other row is added to its parent's node in row order.
std::unique_ptr<CViewConfiguration> BuildLayout(std::span<const LayoutRow> rows, NodeFactoryTable factories);

// The tables of the template-review, sample, HRV, pacemaker, statistics, document, full-ECG and
// heart-rate-navigator screens (8, 9, 10, 12 to 18, 20, 21); empty for any other index.
std::span<const LayoutRow> ReviewLayoutTable(int index);

}  // namespace layouts
