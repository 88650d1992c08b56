/*
 * Holds a patient record and moves it to and from the recording file in a field layout that
 * depends on the file version. Serialize and Load walk the same fields in the same order, with
 * nothing stored to tell one field from the next, so a change to one needs the same change in the
 * other. Both also carry the process-wide channel sets of document::Context(): saving depends on
 * that shared state and loading replaces it. Load gathers everything in local copies and hands it
 * over after the last read.
 */
#include "document/patient_data.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "document/document_context.h"
#include "document/file_version.h"
#include "document/record_format.h"
#include "platform/clock.h"
#include "platform/io_error.h"
#include "platform/resources.h"

namespace {

constexpr int kStringFemale = 21110;
constexpr int kStringMale = 21111;

void WriteChannelSet(platform::ArchiveWriter& ar, const document::ChannelSet& set) {
  ar.WriteInt32(set.count);
  for (const int32_t channel : set.Channels()) ar.WriteInt32(channel);
}

// A stored set: a negative count holds no channels (the writer stores none after it), and of a count
// above the set's capacity the first channels are kept and the others read past. The channels kept
// must be recorder channels 0..2: other modules index per-channel arrays with them. stored_count
// receives the count of channels the file holds.
document::ChannelSet ReadChannelSet(platform::ArchiveReader& ar, const document::ChannelSet& like,
                                    const char* name, int32_t* stored_count = nullptr) {
  const int32_t count = document::ReadInt32Count(ar, 4);
  if (stored_count != nullptr) *stored_count = count;
  // Starting from the present set keeps its capacity; the channels are zeroed so that none of the
  // old ones stays behind the new count.
  document::ChannelSet set = like;
  set.channels = {};
  set.count = std::min(count, like.capacity);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t channel = ar.ReadInt32();
    // A surplus channel is read before it is dropped, so that the reader ends at the next field.
    // It also escapes the range check: with capacity 2 and a stored count of 3, the third number
    // may be anything.
    if (i >= set.count) continue;
    if (channel < 0 || channel >= document::kMaxChannels)
      throw platform::FormatError(ar.Where(),
                                  std::string(name) + " names channel " + std::to_string(channel));
    set.channels[static_cast<size_t>(i)] = channel;
  }
  return set;
}

// Copies as many channels as the target holds: a three-channel recording set of versions 26 and 27
// becomes an ST set of its first two channels.
void CopyTruncated(const document::ChannelSet& from, document::ChannelSet& to) {
  const auto channels = from.Channels();
  // first() may not be asked for more than the source holds, hence the smaller of the two sizes.
  to.Assign(channels.first(std::min<size_t>(channels.size(), static_cast<size_t>(to.capacity))));
}

}  // namespace

// EnteredBirthDate counts this date as not entered when the recording's day is the same or an
// earlier one.
TPatientData::TPatientData(const platform::Clock& clock) : birth_date(document::OleDateOnly(clock.Now())) {}

// The texts are taken by value and moved into the members of the same names. Many neighbouring
// parameters are strings, so swapped arguments compile without a word; note that the first name
// comes before the surname here, while the file stores the surname first.
TPatientData::TPatientData(std::string first_name, std::string surname, std::string patient_id,
                           std::string address, std::string telephone, platform::OleDateTime birth_date,
                           std::string referring_address, std::string referred_to_address,
                           std::string insurance_address,
                           const std::array<int32_t, kLetterSwitchCount>& letter_switches,
                           std::string further_text, std::string station, int32_t sex, double height,
                           double weight, int32_t pacemaker)
    : first_name(std::move(first_name)),
      surname(std::move(surname)),
      patient_id(std::move(patient_id)),
      address(std::move(address)),
      telephone(std::move(telephone)),
      birth_date(birth_date),
      sex(sex),
      height(height),
      weight(weight),
      pacemaker(pacemaker),
      referring_address(std::move(referring_address)),
      referred_to_address(std::move(referred_to_address)),
      insurance_address(std::move(insurance_address)),
      letter_switches(letter_switches),
      further_text(std::move(further_text)),
      station(std::move(station)) {}

std::string TPatientData::FormatNumber(double value, int decimals) {
  return document::FormatFixedNumber(value, decimals);
}

std::string TPatientData::GetSexText() const {
  if (sex == 1) return platform::LoadString(kStringFemale);
  if (sex == 2) return platform::LoadString(kStringMale);
  // Load takes the sex as any number, so values other than 0, 1 and 2 end here too.
  return {};
}

// Formats the stored date as it stands, without the test of EnteredBirthDate, so the day a new
// record was made appears as well.
std::string TPatientData::GetBirthDateText() const {
  return document::FormatOleDateTime(birth_date, "%d.%m.%Y");
}

void TPatientData::Serialize(platform::ArchiveWriter& ar, int32_t version) const {
  ar.WriteInt32(version);
  if (version < 25 || version > 32) return;
  const document::DocumentContext& context = document::Context();
  // Version 28 brought in the address, telephone, letter fields and the stored ST set; station
  // came with version 30.
  const bool full = version >= 28;
  ar.WriteString(surname);
  ar.WriteString(first_name);
  ar.WriteString(patient_id);
  if (full) {
    ar.WriteString(address);
    ar.WriteString(telephone);
  }
  ar.WriteDateTime(birth_date);
  ar.WriteInt32(sex);
  ar.WriteDouble(height);
  ar.WriteDouble(weight);
  ar.WriteInt32(pacemaker);
  if (full) {
    ar.WriteString(referring_address);
    ar.WriteString(referred_to_address);
    ar.WriteString(insurance_address);
    // No count is stored before the switches. Another kLetterSwitchCount would shift each later
    // field in files already written.
    for (const int32_t value : letter_switches) ar.WriteInt32(value);
    ar.WriteString(further_text);
  }
  if (version >= 30) ar.WriteString(station);
  // Version 25 stores no channel set and gets past both branches.
  if (version == 26 || version == 27) {
    WriteChannelSet(ar, context.g_AnalysisChannels);
    WriteChannelSet(ar, context.g_RecordingChannels);
  } else if (full) {
    WriteChannelSet(ar, context.g_AnalysisChannels);
    WriteChannelSet(ar, context.g_STChannels);
  }
}

// The caller has already read the version. Before version 28 address and telephone stay empty, and
// the reader is left at the sex field, where Load goes on.
TPatientIdentity ReadPatientIdentity(platform::ArchiveReader& ar, int32_t version) {
  TPatientIdentity identity;
  identity.surname = ar.ReadString();
  identity.first_name = ar.ReadString();
  identity.patient_id = ar.ReadString();
  if (version >= 28) {
    identity.address = ar.ReadString();
    identity.telephone = ar.ReadString();
  }
  identity.birth_date = ar.ReadDateTime();
  return identity;
}

void TPatientData::Load(platform::ArchiveReader& ar, document::MemberReadNotes* notes) {
  ar.SetContext("patient record");
  const int32_t version = document::ReadMemberVersion(ar);
  if (!document::IsKnownFileVersion(version)) {
    // Without notes nobody could tell the user why the patient is missing: the export of patient
    // records leaves such a file out.
    if (notes == nullptr)
      throw platform::FormatError(ar.Where(), "unknown version " + std::to_string(version) + " (expected " +
                                                  std::to_string(document::kMinFileVersion) + " to " +
                                                  std::to_string(document::kMaxFileVersion) + ")");
    // Writers store nothing after a version they do not know.
    notes->unknown_patient_version = version;
    ar.SetContext({});
    return;
  }
  document::DocumentContext& context = document::Context();
  // A copy of the present record, so that a failed read leaves the record alone. Fields the stored
  // version lacks, such as station before version 30, keep their present values.
  TPatientData next = *this;
  document::ChannelSet analysis = context.g_AnalysisChannels;
  document::ChannelSet recording = context.g_RecordingChannels;
  document::ChannelSet st = context.g_STChannels;
  const bool full = version >= 28;

  TPatientIdentity identity = ReadPatientIdentity(ar, version);
  next.surname = std::move(identity.surname);
  next.first_name = std::move(identity.first_name);
  next.patient_id = std::move(identity.patient_id);
  // Older versions leave these two empty in identity; moving them regardless would wipe what next
  // took over from the present record.
  if (full) {
    next.address = std::move(identity.address);
    next.telephone = std::move(identity.telephone);
  }
  next.birth_date = identity.birth_date;
  next.sex = ar.ReadInt32();
  next.height = ar.ReadDouble();
  next.weight = ar.ReadDouble();
  next.pacemaker = ar.ReadInt32();
  if (full) {
    next.referring_address = ar.ReadString();
    next.referred_to_address = ar.ReadString();
    next.insurance_address = ar.ReadString();
    for (int32_t& value : next.letter_switches) value = ar.ReadInt32();
    next.further_text = ar.ReadString();
  }
  if (version >= 30) next.station = ar.ReadString();

  constexpr int32_t kFirstTwo[] = {0, 1};
  // Versions up to 25 store no set and imply channels 0 and 1, hence a count of 2 unless a stored
  // set says otherwise.
  int32_t stored_analysis_channels = 2;
  if (version <= 25) {
    analysis.Assign(kFirstTwo);
    recording.Assign(kFirstTwo);
    st.Assign(kFirstTwo);
  } else if (version <= 27) {
    analysis = ReadChannelSet(ar, analysis, "analysis channel set", &stored_analysis_channels);
    // The count in the file can be larger than recording.count, which is cut to the capacity; the
    // notes get the uncut one.
    int32_t recorded = 0;
    recording = ReadChannelSet(ar, recording, "recording channel set", &recorded);
    if (notes != nullptr) notes->stored_recording_channels = recorded;
    CopyTruncated(recording, st);
  } else {
    analysis = ReadChannelSet(ar, analysis, "analysis channel set", &stored_analysis_channels);
    st = ReadChannelSet(ar, st, "ST channel set");
    // Opening the recording sets it to all of its channels.
    recording.Assign(kFirstTwo);
  }

  // From here on nothing is read from the archive, so the record and the three channel sets change
  // together or, after an earlier error, not at all.
  ar.SetContext({});
  if (notes != nullptr) notes->stored_analysis_channels = stored_analysis_channels;
  *this = std::move(next);
  context.g_AnalysisChannels = analysis;
  context.g_RecordingChannels = recording;
  context.g_STChannels = st;
}
