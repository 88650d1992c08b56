#pragma once

// String ids of the recorder's texts that its reader, search, transfer, service and screen share:
// each is defined here once and named after it elsewhere. Texts in the resource packs; never
// renumber one.
namespace recorder_ids {

// The driver of the interface card, or of the USB converter, is missing or failed.
inline constexpr int kCardDriver = 32789;
inline constexpr int kUsbDriver = 33233;
// The list of usable recorders: its title and text.
inline constexpr int kUsableListTitle = 33268;
inline constexpr int kUsableListText = 33269;

}  // namespace recorder_ids
