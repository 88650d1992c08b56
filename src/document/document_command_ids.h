#pragma once

// The commands only the document handles. They share the namespace and the numbering of
// platform/ids.h; menus and automation callers rely on the numbers, so never renumber one.
namespace cmd {

inline constexpr int kNothing = 32910;  // the document takes it and does nothing

}  // namespace cmd
