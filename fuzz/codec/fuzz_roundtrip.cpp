// Encoding and decoding agree: records and global parts drawn from the input come back as encoded,
// and a version-4 sequence decoded and encoded again gives back its octets, up to those the
// decoder ignores.
#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

#include "CodecFuzzSupport.h"

namespace {

using namespace CodecFuzz;

// Tests the codec in both directions on every input. CheckReencoded treats the raw bytes as a
// sequence, decodes it and compares what the encoder makes of the result; CheckGlobal and then
// CheckRecords draw records from one shared FuzzedDataProvider, encode them and compare what comes
// back. Encoded sequences and decoded arrays belong to the caller, which frees them with delete[].
Values DrawRecord(FuzzedDataProvider& ioInput) {
  Values record;
  // ConsumeData copies only what is left of the input, so the zeros fill in for the rest.
  std::uint8_t fields[sizeof(Values)] = {};
  ioInput.ConsumeData(fields, sizeof fields);
  std::memcpy(&record, fields, sizeof fields);
  return record;
}

void CheckRecords(FuzzedDataProvider& ioInput) {
  // Taken from the end of the remaining input, while ConsumeData takes from the front; once the
  // input is used up the count is 0.
  const auto count = ioInput.ConsumeIntegralInRange<std::uint32_t>(0, 255);
  // Keeps one element for a count of 0, so that data() still points to a record.
  std::vector<Values> records(count == 0 ? 1 : count);
  for (std::uint32_t i = 0; i < count; ++i) records[i] = DrawRecord(ioInput);

  std::uint8_t* sequence = nullptr;
  std::int32_t length = 0;
  EncodeValues(records.data(), count, &sequence, &length);
  // A null address makes the decoder allocate its own array, whose records start cleared; hence
  // the comparison over Values{} below.
  Values* decoded = nullptr;
  std::uint32_t decodedCount = 0;
  Require(DecodeValues(sequence, length, &decoded, &decodedCount) == S_OK, "an encoded sequence decodes");
  Require(decodedCount == count, "the count comes back");
  for (std::uint32_t i = 0; i < count; ++i)
    Require(Same(decoded[i], NamedFieldsOver(records[i], Values{})), "each record's mask and named fields come back");
  delete[] decoded;
  delete[] sequence;

  if (count != 1) return;
  EncodeValue(&records[0], &sequence, &length);
  Values old = Noisy();
  Require(DecodeValue(&old, sequence, length) == S_OK, "an encoded record decodes");
  delete[] sequence;
  Require(Same(old, NamedFieldsOver(records[0], Noisy())), "decoding keeps the fields the mask does not name");
}

void CheckGlobal(FuzzedDataProvider& ioInput) {
  const Values record = DrawRecord(ioInput);
  std::uint8_t* sequence = nullptr;
  std::int32_t length = 0;
  EncodeGlobal(&record, &sequence, &length);
  Values decoded = Noisy();
  Require(DecodeGlobal(&decoded, sequence, length) == S_OK, "an encoded global part decodes");
  delete[] sequence;
  Values expected = Noisy();
  expected.GlobalFlags = record.GlobalFlags;
  expected.GlobalTrailing = record.GlobalTrailing;
  // Without its bit the optional octet is not carried, so the noisy value from before must
  // survive.
  if (record.GlobalFlags & Values::OptionalSet) expected.GlobalOptional = record.GlobalOptional;
  Require(Same(decoded, expected), "flags, trailing octet and the optional octet with its bit come back");
}

// The octet at iOffset as the decoder reads it: 0 at or past the end.
std::uint8_t OctetAt(const std::vector<std::uint8_t>& iOctets, std::size_t iOffset) {
  return iOffset < iOctets.size() ? iOctets[iOffset] : 0;
}

void CheckReencoded(std::vector<std::uint8_t> iOctets) {
  if (iOctets.empty()) return;
  // Forces version 4 and keeps the single-record bit, so no input is wasted on a refused version:
  // 0x91 becomes 0x84, 0x13 becomes 0x04.
  iOctets[0] = static_cast<std::uint8_t>((iOctets[0] & 0x80) | 4);
  const bool single = (iOctets[0] & 0x80) != 0;
  const auto length = static_cast<std::int32_t>(iOctets.size());

  Values* records = nullptr;
  std::uint32_t count = 0;
  Require(DecodeValues(iOctets.data(), length, &records, &count) == S_OK, "a version-4 element sequence decodes");
  std::uint8_t* sequence = nullptr;
  std::int32_t reencodedLength = 0;
  EncodeValues(records, count, &sequence, &reencodedLength);
  delete[] records;
  // Header and count are written in their one canonical form; the records octet for octet.
  const std::size_t recordsIn = single ? 1 : 2;
  // The two forms can differ in length: {0x04, 0x01, ...} holds one record and comes back with
  // header 0x84 and no count octet, so output octet 1 is compared with input octet 2.
  const std::size_t recordsOut = count > 1 ? 2 : 1;
  Require(sequence[0] == (count == 1 ? 0x84 : 0x04), "the header says how many records follow");
  if (count > 1) Require(sequence[1] == count, "the count octet comes back");
  // Runs over the encoder's length, so surplus input octets are not compared, and octets missing
  // from a short input must come back as 0.
  for (std::size_t i = recordsOut; i < static_cast<std::size_t>(reencodedLength); ++i)
    Require(sequence[i] == OctetAt(iOctets, recordsIn + i - recordsOut), "every record octet read comes back");
  delete[] sequence;

  // DecodeGlobal accepts only the single-record form.
  if (!single) return;
  Values global;
  Require(DecodeGlobal(&global, iOctets.data(), length) == S_OK, "a version-4 global sequence decodes");
  EncodeGlobal(&global, &sequence, &reencodedLength);
  for (std::size_t i = 0; i < static_cast<std::size_t>(reencodedLength); ++i)
    Require(sequence[i] == OctetAt(iOctets, i), "every global octet read comes back");
  delete[] sequence;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize) {
  CheckReencoded(std::vector<std::uint8_t>(iData, iData + iSize));
  FuzzedDataProvider input(iData, iSize);
  CheckGlobal(input);
  CheckRecords(input);
  return 0;
}
