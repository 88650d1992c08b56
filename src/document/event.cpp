/*
 * Converts an event to and from its packed, archived and raw forms by letting the beat base handle
 * its own part first and the end position follow. Load and ReadRaw fill a temporary and assign it
 * last, so a read that throws leaves the event unchanged.
 */
#include "document/event.h"

#include "platform/archive.h"

void TEvent::Encode(uint8_t* record) const {
  TQRSComplex::Encode(record);
  platform::StoreLE32(record + 10, static_cast<uint32_t>(end_));
}

void TEvent::Serialize(platform::ArchiveWriter& ar) const {
  TQRSComplex::Serialize(ar);
  ar.WriteInt32(end_);
}

void TEvent::Load(platform::ArchiveReader& ar, int schema) {
  if (schema != kObjectSchema) return;
  TEvent read;
  read.TQRSComplex::Load(ar, schema);
  read.end_ = ar.ReadInt32();
  // The temporary replaces the whole object, so the prior class it had must be carried over.
  read.SetPriorClass(GetPriorClass());
  *this = read;
}

void TEvent::WriteRaw(platform::ArchiveWriter& ar) const {
  TQRSComplex::WriteRaw(ar);
  ar.WriteInt32(end_);
}

void TEvent::ReadRaw(platform::ArchiveReader& ar) {
  TEvent read;
  read.TQRSComplex::ReadRaw(ar);
  read.end_ = ar.ReadInt32();
  *this = read;
}

TEvent TEvent::Decode(const uint8_t* record) {
  const TQRSComplex beat = TQRSComplex::Decode(record);
  TEvent event(beat.GetPosition(), static_cast<int32_t>(platform::LoadLE32(record + 10)), beat.GetClass());
  event.SetPriorClass(beat.GetPriorClass());
  return event;
}
