#pragma once

// The first member of an aggregate whose fields share a type, so that it is built by name only:
// `{.speed_mm_s = s, .gain_mm_mv = g}` compiles; `{rect, colour, g, s}` does not, as nothing
// converts to this and its constructor is explicit, and so a swap of two fields cannot pass unseen.
struct ByName {
  explicit ByName() = default;
};
