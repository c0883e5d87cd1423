// What an encoder writes, the matching decoder gives back: for every mask and every set of global
// flags.
#include <gtest/gtest.h>

#include <vector>

#include "CodecCases.h"

namespace {

using namespace CodecCases;
using V = Values;

// A record whose mask is iMask and whose every field holds a value that differs per field and mask.
Values RecordWithMask(std::uint8_t iMask) {
  Values record = Noisy();
  record.Mask = iMask;
  std::uint8_t value = static_cast<std::uint8_t>(iMask * 7);
  for (const auto& [bit, field] : kFieldsByBit) record.*field = value++;
  return record;
}

// What iEncode writes for iRecord, decoded by iDecode into a cleared record.
template <class TEncode, class TDecode>
Values EncodedThenDecoded(const Values& iRecord, TEncode iEncode, TDecode iDecode) {
  std::uint8_t* sequence = nullptr;
  std::int32_t length = 0;
  iEncode(&iRecord, &sequence, &length);
  Values decoded;
  const HRESULT status = iDecode(&decoded, sequence, length);
  delete[] sequence;
  EXPECT_EQ(status, S_OK);
  return decoded;
}

TEST(RoundTrip, EveryMaskThroughEncodeValueAndDecodeValue) {
  for (int mask = 0; mask <= 0xFF; ++mask) {
    const Values record = RecordWithMask(static_cast<std::uint8_t>(mask));
    EXPECT_EQ(Describe(EncodedThenDecoded(record, EncodeValue, DecodeValue)),
              Describe(NamedFieldsOver(record, Values{})))
        << "mask " << mask;
  }
}

TEST(RoundTrip, EveryMaskInOneCountedSequence) {
  std::vector<Values> records;
  for (int mask = 0; mask < 255; ++mask) records.push_back(RecordWithMask(static_cast<std::uint8_t>(mask + 1)));
  std::uint8_t* sequence = nullptr;
  std::int32_t length = 0;
  EncodeValues(records.data(), static_cast<std::uint32_t>(records.size()), &sequence, &length);
  Values* decoded = nullptr;
  std::uint32_t count = 0;
  const HRESULT status = DecodeValues(sequence, length, &decoded, &count);
  delete[] sequence;
  ASSERT_EQ(status, S_OK);
  ASSERT_EQ(count, records.size());
  for (std::uint32_t i = 0; i < count; ++i)
    EXPECT_EQ(Describe(decoded[i]), Describe(NamedFieldsOver(records[i], Values{}))) << i;
  delete[] decoded;
}

TEST(RoundTrip, EveryGlobalFlagsThroughEncodeGlobalAndDecodeGlobal) {
  for (int flags = 0; flags <= 0xFF; ++flags) {
    const Values record = With(Noisy(), {{&V::GlobalFlags, static_cast<std::uint8_t>(flags)}});
    Values expected = With({}, {{&V::GlobalFlags, record.GlobalFlags}, {&V::GlobalTrailing, record.GlobalTrailing}});
    if (flags & V::OptionalSet) expected.GlobalOptional = record.GlobalOptional;
    EXPECT_EQ(Describe(EncodedThenDecoded(record, EncodeGlobal, DecodeGlobal)), Describe(expected))
        << "flags " << flags;
  }
}

}  // namespace
