// Broken preconditions end the process through the host's fatal error, at places that stay fixed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KELTavexGPS.h"

namespace {

// What the stand-in host writes for a fatal error: "<source file>:<line>: <message>", first on
// standard error, so that a build machine's directory before the path does not pass. Only ^, $, .,
// escapes and repetition: on Windows GoogleTest's own regular expressions have no groups.
std::string FatalErrorAt(int iLine, const char* iMessage) {
  return std::string("^KELXmlVisProperties/KELTavexGraphicProperty\\.m/src/KELTavexGPS:") + std::to_string(iLine) +
         ": " + iMessage + "\n";
}

using Values = KELGraphicPropertyValues;

TEST(CodecDeathTest, EncodersRequireRecords) {
  std::uint8_t* sequence = nullptr;
  std::int32_t length = 0;
  for (const std::uint32_t count : {0u, 1u, 2u, 300u}) {
    EXPECT_DEATH(EncodeValues(nullptr, count, &sequence, &length), FatalErrorAt(53, "AssertionFailed:iValues"))
        << count;
  }
  EXPECT_DEATH(EncodeValue(nullptr, &sequence, &length), FatalErrorAt(53, "AssertionFailed:iValues"));
}

// A count octet cannot say more than 255, so more records are refused rather than miscounted.
TEST(CodecDeathTest, EncodeValuesRefusesMoreThan255Records) {
  const std::vector<Values> records(256);
  std::uint8_t* sequence = nullptr;
  std::int32_t length = 0;
  EXPECT_DEATH(EncodeValues(records.data(), 256, &sequence, &length),
               FatalErrorAt(54, "AssertionFailed:iCount <= 255"));
  EXPECT_DEATH(EncodeValues(records.data(), 0xFFFFFFFFu, &sequence, &length),
               FatalErrorAt(54, "AssertionFailed:iCount <= 255"));
}

TEST(CodecDeathTest, DecodersRequireASequenceOfLengthOneOrMore) {
  Values record;
  Values* records = nullptr;
  std::uint32_t count = 0;
  EXPECT_DEATH(DecodeGlobal(&record, nullptr, 1), FatalErrorAt(120, "AssertionFailed:iSequence"));
  EXPECT_DEATH(DecodeValues(nullptr, 3, &records, &count), FatalErrorAt(167, "AssertionFailed:iSequence"));
  EXPECT_DEATH(DecodeValue(&record, nullptr, 0x7FFFFFFF), FatalErrorAt(167, "AssertionFailed:iSequence"));
}

}  // namespace
