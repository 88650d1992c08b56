/*
 * Stores drawing records in order and hands them out as text, as a list or as a shared picture.
 * The picture is built on demand and cached, so every method that changes the list also drops the
 * cache.
 */
#include "gfx/recording_canvas.h"

#include <utility>

namespace gfx {

RecordingCanvas::RecordingCanvas(const DeviceInfo& device) : Canvas(device) {}

RecordingCanvas::RecordingCanvas(const DeviceInfo& device, DisplayList storage)
    : Canvas(device), items_(std::move(storage)) {
  items_.clear();
}

std::string RecordingCanvas::Dump() const {
  std::string out;
  for (const DisplayItem& item : items_) out += ToString(item) + "\n";
  return out;
}

void RecordingCanvas::Clear() {
  items_.clear();
  picture_.reset();
}

DisplayList RecordingCanvas::TakeItems() {
  picture_.reset();
  return std::exchange(items_, {});
}

void RecordingCanvas::Record(DisplayItem item) {
  items_.push_back(std::move(item));
  picture_.reset();
}

std::shared_ptr<const RecordedPicture> RecordingCanvas::Picture() const {
  // The picture gets its own copy of the items, so one already handed out keeps its content when
  // recording goes on.
  if (!picture_) picture_ = std::make_shared<const RecordedPicture>(RecordedPicture{items_});
  return picture_;
}

rec::BlitSource RecordingCanvas::Snapshot() const {
  return {{Device().width_px, Device().height_px}, Picture()};
}

std::unique_ptr<Canvas> RecordingCanvas::CreateCompatible(int32_t width, int32_t height) const {
  DeviceInfo device = Device();
  device.width_px = width;
  device.height_px = height;
  // The physical measures belong to the original surface, not to a bitmap of another size.
  device.width_mm = 0;
  device.height_mm = 0;
  device.physical_width_px = 0;
  device.physical_height_px = 0;
  device.physical_offset_x_px = 0;
  device.physical_offset_y_px = 0;
  return std::make_unique<RecordingCanvas>(device);
}

}  // namespace gfx
