/*
 * Packs graphic property records into compact octet sequences and unpacks them again. A sequence
 * opens with a header octet carrying the version and a single-record bit. Element records follow
 * as a mask octet plus the fields that mask names, while the global part has its own short layout.
 * Encoding sums the record lengths from a table, allocates once and then writes, so the table,
 * WriteRecord and DecodeRecord must agree on fields and order. Decoding makes one forward pass and
 * also accepts older versions, adjusting their values to the current meaning.
 */
#include "KELTavexGPS.h"

#include <array>
#include <bit>

#include "KELHostServices.h"

namespace {

using Values = KELGraphicPropertyValues;

// Hosts' logs and crash reports key on these places, so they stay fixed whatever the file's shape.
constexpr const char* kSourceFile = "KELXmlVisProperties/KELTavexGraphicProperty.m/src/KELTavexGPS";
constexpr int kEncodeValuesCheckLine = 53;
constexpr int kEncodeCountCheckLine = 54;
constexpr int kDecodeGlobalCheckLine = 120;
constexpr int kDecodeValuesCheckLine = 167;

// The header octet splits into this top bit and seven version bits, so a single record of version
// 4 starts with 0x84 and a counted sequence with 0x04.
constexpr std::uint8_t kSingleRecordBit = 0x80;
constexpr std::uint8_t kVersionBits = 0x7F;
constexpr std::uint8_t kCurrentVersion = 4;
constexpr std::uint32_t kMostRecords = 255;

[[noreturn]] void AssertionFailed(const char* iMessage, int iLine) {
  KELFatalError(iMessage, nullptr, nullptr, nullptr, kSourceFile, iLine);
}

// One forward pass over a sequence; reading at or past the end gives 0 and stays there.
class OctetReader {
 public:
  // Keeps the pointer without copying, so the octets must outlive the reader.
  OctetReader(const std::uint8_t* iSequence, std::int32_t iLength) : Sequence(iSequence), Length(iLength) {}
  std::uint8_t Next() { return Position < Length ? Sequence[Position++] : 0; }

 private:
  const std::uint8_t* Sequence;
  std::int32_t Length;
  std::int32_t Position = 0;
};

// Octets of one record by the six bits of its Mask that name fields: the Mask octet, three colour
// octets with HasColor and one for each other field. A table, since the length of every record is
// summed before the buffer is allocated.
constexpr auto kRecordLengths = [] {
  // HasColor is left out because it brings three octets, not one, and is added separately below.
  constexpr unsigned kOneOctetFields =
      Values::HasAlpha | Values::HasSymbol | Values::HasLineType | Values::HasThickness | Values::HasAsmMask;
  std::array<std::uint8_t, 64> lengths{};
  for (unsigned mask = 0; mask < lengths.size(); ++mask)
    lengths[mask] =
        static_cast<std::uint8_t>(1 + ((mask & Values::HasColor) ? 3 : 0) + std::popcount(mask & kOneOctetFields));
  return lengths;
}();
static_assert(kRecordLengths[0x00] == 1 && kRecordLengths[0x01] == 4 && kRecordLengths[0x3f] == 9);

// Bits 0x40 and 0x80 add no octets, and masking them off keeps the index inside the 64 entries:
// mask 0xC1 gives 4, the same as 0x01.
std::int32_t RecordLength(std::uint8_t iMask) { return kRecordLengths[iMask & 0x3f]; }

// Returns the position just past the record, where the next one starts. Nothing checks the room
// here: the caller must have reserved RecordLength(Mask) octets.
std::uint8_t* WriteRecord(const Values& iRecord, std::uint8_t* oOut) {
  const std::uint8_t mask = iRecord.Mask;
  *oOut++ = mask;
  if (mask & Values::HasColor) {
    *oOut++ = iRecord.Red;
    *oOut++ = iRecord.Green;
    *oOut++ = iRecord.Blue;
  }
  if (mask & Values::HasAlpha) *oOut++ = iRecord.Alpha;
  if (mask & Values::HasSymbol) *oOut++ = iRecord.Symbol;
  if (mask & Values::HasLineType) *oOut++ = iRecord.LineType;
  if (mask & Values::HasThickness) *oOut++ = iRecord.Thickness;
  if (mask & Values::HasAsmMask) *oOut++ = iRecord.AsmMask;
  return oOut;
}

// A field whose bit is clear takes no octet and keeps what oRecord already held, so a reused
// record needs clearing first if old values must not show through.
void DecodeRecord(OctetReader& ioReader, Values& oRecord) {
  const std::uint8_t mask = ioReader.Next();
  oRecord.Mask = mask;
  if (mask & Values::HasColor) {
    oRecord.Red = ioReader.Next();
    oRecord.Green = ioReader.Next();
    oRecord.Blue = ioReader.Next();
  }
  if (mask & Values::HasAlpha) oRecord.Alpha = ioReader.Next();
  if (mask & Values::HasSymbol) oRecord.Symbol = ioReader.Next();
  if (mask & Values::HasLineType) oRecord.LineType = ioReader.Next();
  if (mask & Values::HasThickness) oRecord.Thickness = ioReader.Next();
  if (mask & Values::HasAsmMask) oRecord.AsmMask = ioReader.Next();
}

// The ten-bit value that versions 0 and 1 used to mark an object as hidden and not pickable.
int LegacyValue(const Values& iRecord) { return (iRecord.GlobalFlags & 0xC0) * 4 + iRecord.GlobalOptional; }

}  // namespace

void EncodeValues(const Values* iValues, std::uint32_t iCount, std::uint8_t** oSequence, std::int32_t* oLength) {
  // Any count other than 1 leaves the single-record bit clear. A count of 0 gives the header
  // alone, and decoding then reads the absent count octet as 0.
  const std::uint8_t header = iCount == 1 ? (kSingleRecordBit | kCurrentVersion) : kCurrentVersion;
  std::int32_t length = iCount > 1 ? 2 : 1;
  if (iValues == nullptr) AssertionFailed("AssertionFailed:iValues", kEncodeValuesCheckLine);
  // A count octet that disagreed with the records after it would corrupt every reader.
  if (iCount > kMostRecords) AssertionFailed("AssertionFailed:iCount <= 255", kEncodeCountCheckLine);
  // Two records with masks 0x01 and 0x03 take 2 + 4 + 5 = 11 octets.
  for (std::uint32_t i = 0; i < iCount; ++i) length += RecordLength(iValues[i].Mask);

  std::uint8_t* sequence = new std::uint8_t[static_cast<std::size_t>(length)];
  std::uint8_t* out = sequence;
  *out++ = header;
  if (iCount > 1) *out++ = static_cast<std::uint8_t>(iCount);
  for (std::uint32_t i = 0; i < iCount; ++i) out = WriteRecord(iValues[i], out);
  *oSequence = sequence;
  *oLength = length;
}

void EncodeValue(const Values* iValues, std::uint8_t** oSequence, std::int32_t* oLength) {
  EncodeValues(iValues, 1, oSequence, oLength);
}

// The optional octet is written only when its flag is set, so GlobalFlags has to come before it:
// flags 0x05 give four octets, flags 0x01 three.
void EncodeGlobal(const Values* iValues, std::uint8_t** oSequence, std::int32_t* oLength) {
  const bool optional = (iValues->GlobalFlags & Values::OptionalSet) != 0;
  const std::size_t length = optional ? 4 : 3;
  std::uint8_t* sequence = new std::uint8_t[length];
  std::uint8_t* out = sequence;
  *out++ = kSingleRecordBit | kCurrentVersion;
  *out++ = iValues->GlobalFlags;
  if (optional) *out++ = iValues->GlobalOptional;
  *out = iValues->GlobalTrailing;
  *oSequence = sequence;
  *oLength = static_cast<std::int32_t>(length);
}

HRESULT DecodeValues(const std::uint8_t* iSequence, std::int32_t iLength, Values** ioValues, std::uint32_t* ioCount) {
  if (iLength < 1) return E_FAIL;
  if (iSequence == nullptr) AssertionFailed("AssertionFailed:iSequence", kDecodeValuesCheckLine);
  OctetReader reader(iSequence, iLength);
  const std::uint8_t header = reader.Next();
  const std::uint8_t version = header & kVersionBits;
  // A version above 4 may lay out its octets differently, so it is refused before any output
  // changes.
  if (version > kCurrentVersion) return E_FAIL;
  const std::uint32_t count = (header & kSingleRecordBit) != 0 ? 1 : reader.Next();

  Values* records = nullptr;
  // With room for just one record, a sequence holding any other count is refused and the caller's
  // record stays as it was.
  if (*ioValues != nullptr && *ioCount == 1) {
    if (count != 1) return E_FAIL;
    records = *ioValues;
  } else {
    // Records start zeroed, so fields that a mask leaves out read as 0. A count of 0 still yields
    // an array to be released with delete[].
    records = new Values[count]();
    *ioValues = records;
    *ioCount = count;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    DecodeRecord(reader, records[i]);
    // Versions before 3 implied alpha with the colour of an assembly.
    if (version <= 2 && (records[i].AsmMask & Values::HasColor)) records[i].AsmMask |= Values::HasAlpha;
  }
  return S_OK;
}

// The non-null record and the count of 1 steer DecodeValues into decoding in place, so it
// allocates nothing and the local pointer and count can be dropped.
HRESULT DecodeValue(Values* ioValues, const std::uint8_t* iSequence, std::int32_t iLength) {
  std::uint32_t count = 1;
  return DecodeValues(iSequence, iLength, &ioValues, &count);
}

HRESULT DecodeGlobal(Values* ioValues, const std::uint8_t* iSequence, std::int32_t iLength) {
  if (iLength < 1) return E_FAIL;
  if (iSequence == nullptr) AssertionFailed("AssertionFailed:iSequence", kDecodeGlobalCheckLine);
  OctetReader reader(iSequence, iLength);
  const std::uint8_t header = reader.Next();
  const std::uint8_t version = header & kVersionBits;
  if (version > kCurrentVersion || (header & kSingleRecordBit) == 0) return E_FAIL;
  ioValues->GlobalFlags = reader.Next();
  // Versions before 4 hold the optional octet whatever the flags say and have no trailing octet,
  // so GlobalTrailing keeps its earlier value.
  if (version < kCurrentVersion) {
    ioValues->GlobalOptional = reader.Next();
    constexpr int kLegacyHiddenValue[] = {145, 913};
    // Version 0 matches 145 with both top flag bits clear and an optional octet of 145; version 1
    // matches 913 = 192 * 4 + 145, with both bits set. The version test must come first, as it
    // keeps the index within the two entries.
    if (version <= 1 && LegacyValue(*ioValues) == kLegacyHiddenValue[version]) {
      // Setting every bit turns on NoShow, NoShowAlt and NoPick, so IsShown and IsPickable both
      // answer false.
      ioValues->GlobalFlags = 0xFF;
      ioValues->GlobalOptional = 0xFF;
    }
    return S_OK;
  }
  if (ioValues->GlobalFlags & Values::OptionalSet) ioValues->GlobalOptional = reader.Next();
  ioValues->GlobalTrailing = reader.Next();
  return S_OK;
}
