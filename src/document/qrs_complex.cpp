/*
 * Converts one beat to and from its stored forms; only the packed record carries the prior class,
 * so the archive forms lose hand-edit history.
 */
#include "document/qrs_complex.h"

#include "platform/archive.h"

void TQRSComplex::Encode(uint8_t* record) const {
  platform::StoreLE32(record, kRecordTag);
  platform::StoreLE32(record + 4, static_cast<uint32_t>(position_));
  record[8] = class_;
  record[9] = prior_class_;
}

TQRSComplex TQRSComplex::Decode(const uint8_t* record) {
  return TQRSComplex(static_cast<int32_t>(platform::LoadLE32(record + 4)), record[8], record[9]);
}

void TQRSComplex::Serialize(platform::ArchiveWriter& ar) const {
  ar.WriteInt32(position_);
  ar.WriteUInt8(class_);
}

void TQRSComplex::Load(platform::ArchiveReader& ar, int schema) {
  // Returning here consumes no bytes, so the archive still stands before the beat's data.
  if (schema != kObjectSchema) return;
  const int32_t position = ar.ReadInt32();
  class_ = ar.ReadUInt8();
  position_ = position;
}

void TQRSComplex::WriteRaw(platform::ArchiveWriter& ar) const {
  ar.WriteInt32(position_);
  ar.WriteUInt8(class_);
}

void TQRSComplex::ReadRaw(platform::ArchiveReader& ar) {
  // A read that throws leaves the beat whole, since members change only after both reads.
  const int32_t position = ar.ReadInt32();
  class_ = ar.ReadUInt8();
  position_ = position;
  prior_class_ = kPriorNeverEdited;
}
