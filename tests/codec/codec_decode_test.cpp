// Decoding versions 0 to 4: the fields each decoder writes, the fields it leaves alone, and when it
// refuses a sequence.
#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

#include "CodecCases.h"
#include "PluginUnderTest.h"

namespace {

using namespace CodecCases;
using V = Values;

// Chooses the decoder under test: Element runs both DecodeValue and DecodeValues, Global runs
// DecodeGlobal alone.
enum class Part { Element, Global };

// One sequence and what decoding it must do. The wanted record is not written out whole but built
// from the starting record, so one case serves for several starting records.
struct DecodeCase {
  const char* Name;
  Part Decoded;
  const char* Octets;
  // The answer wanted from each decoder that the case runs. The E_FAIL cases leave Written empty,
  // which makes them demand an untouched record as well.
  HRESULT Status;
  // The fields the decoder writes; every other field keeps what the record held.
  std::vector<FieldValue> Written;
  // GoogleTest finds this by argument lookup and prints the case's name where it would otherwise
  // dump the bytes of the struct.
  friend void PrintTo(const DecodeCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }
};

// Each case runs into a cleared record and into one whose every field holds a value of its own, so
// a field written that should be left alone shows. Element sequences go through DecodeValue and
// through DecodeValues given the caller's record, which must behave alike.
class Decoding : public testing::TestWithParam<DecodeCase> {};

// Builds the wanted record first, then gives each decoder a fresh copy of the same base, so that
// what one decoder writes cannot hide a field that the next one misses.
TEST_P(Decoding, WritesOnlyTheFieldsTheSequenceCarries) {
  const DecodeCase& decodeCase = GetParam();
  const std::vector<std::uint8_t> octets = Octets(decodeCase.Octets);
  const auto length = static_cast<std::int32_t>(octets.size());
  // Both bases are needed: in the cleared one a field set to 0 looks the same as a field left
  // alone, while in the noisy one a stray write or a missing zero shows.
  for (const Values& base : {Values{}, Noisy()}) {
    Values wanted = base;
    for (const auto& [field, value] : decodeCase.Written) wanted.*field = value;
    // Without this a failure would not tell which of the two bases it came from.
    SCOPED_TRACE("into " + Describe(base));

    if (decodeCase.Decoded == Part::Global) {
      Values record = base;
      EXPECT_EQ(DecodeGlobal(&record, octets.data(), length), decodeCase.Status);
      EXPECT_EQ(Describe(record), Describe(wanted));
      continue;
    }
    Values record = base;
    EXPECT_EQ(DecodeValue(&record, octets.data(), length), decodeCase.Status);
    EXPECT_EQ(Describe(record), Describe(wanted));

    // A non-null address together with a count of 1 makes DecodeValues write into the caller's
    // record instead of allocating an array.
    Values callersRecord = base;
    Values* address = &callersRecord;
    std::uint32_t count = 1;
    EXPECT_EQ(DecodeValues(octets.data(), length, &address, &count), decodeCase.Status);
    // A changed address would mean that the decoder had made its own array; address and count must
    // stay as they were even when the sequence is refused.
    EXPECT_EQ(address, &callersRecord);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(Describe(callersRecord), Describe(wanted));
  }
}

// GoogleTest adds this to the test's name, so a Name must be made of letters and digits and be
// unique within its suite instantiation. The lambda is generic because two different case types
// use it.
auto CaseName = [](const auto& iInfo) { return std::string(iInfo.param.Name); };

// The first octet holds the version in its low seven bits; its high bit says that one record
// follows without a count octet. So "82 20 01" is version 2, Mask 0x20 and AsmMask 0x01, which
// becomes 0x03 because versions below 3 add 0x02 when 0x01 is set. "04 02 ..." has a count octet
// of 2, too many for storage of one. Octets past the end read as 0: "84 03 ff" gives Red 0xff, and
// zeros for Green, Blue and Alpha.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Decoding,
    testing::Values(
        DecodeCase{"ColourTruncated",
                   Part::Element,
                   "84 03 ff",
                   S_OK,
                   {{&V::Mask, 0x03}, {&V::Red, 0xff}, {&V::Green, 0}, {&V::Blue, 0}, {&V::Alpha, 0}}},
        DecodeCase{
            "Version2AddsAlphaToAsmMask", Part::Element, "82 20 01", S_OK, {{&V::Mask, 0x20}, {&V::AsmMask, 0x03}}},
        DecodeCase{"Version3KeepsAsmMask", Part::Element, "83 20 01", S_OK, {{&V::Mask, 0x20}, {&V::AsmMask, 0x01}}},
        DecodeCase{"CountOctetOfOne",
                   Part::Element,
                   "04 01 01 ff 00 00",
                   S_OK,
                   {{&V::Mask, 0x01}, {&V::Red, 0xff}, {&V::Green, 0}, {&V::Blue, 0}}},
        DecodeCase{"TwoRecordsForStorageOfOne", Part::Element, "04 02 01 ff 00 00 01 00 00 00", E_FAIL, {}},
        DecodeCase{"GlobalOptionalPastTheEnd",
                   Part::Global,
                   "84 0d",
                   S_OK,
                   {{&V::GlobalFlags, 0x0d}, {&V::GlobalOptional, 0}, {&V::GlobalTrailing, 0}}},
        DecodeCase{"Legacy145InVersion0",
                   Part::Global,
                   "80 00 91",
                   S_OK,
                   {{&V::GlobalFlags, 0xff}, {&V::GlobalOptional, 0xff}}},
        DecodeCase{"Legacy913InVersion1",
                   Part::Global,
                   "81 c0 91",
                   S_OK,
                   {{&V::GlobalFlags, 0xff}, {&V::GlobalOptional, 0xff}}},
        DecodeCase{"Legacy145NotInVersion1",
                   Part::Global,
                   "81 00 91",
                   S_OK,
                   {{&V::GlobalFlags, 0x00}, {&V::GlobalOptional, 0x91}}},
        DecodeCase{"Version2IgnoresTheFourthOctet",
                   Part::Global,
                   "82 00 91 77",
                   S_OK,
                   {{&V::GlobalFlags, 0x00}, {&V::GlobalOptional, 0x91}}},
        DecodeCase{"GlobalWithoutSingleRecordBit", Part::Global, "04 09 00", E_FAIL, {}},
        DecodeCase{"Version5Element", Part::Element, "85 01 ff 00 00", E_FAIL, {}},
        DecodeCase{"Version5Global", Part::Global, "85 01 ff 00 00", E_FAIL, {}}),
    CaseName);

// The global cases named 913 fit a number whose high part is the top two bits of the flags: "81 c0
// 91" gives 3 * 256 + 145 = 913, "81 40 91" only 401, and the low bits of "81 c5 91" do not count.
// Version 0 matches 145 and version 1 matches 913; a match sets both fields to 0xff. Version 4
// reads GlobalOptional only when flag 0x04 is set, so in "84 09 00" the last octet goes to
// GlobalTrailing. In "84 c4 09" the bits 0x80 and 0x40 take no octets, which leaves 09 for Symbol.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Decoding,
    testing::Values(
        DecodeCase{"HeaderOnly", Part::Element, "84", S_OK, {{&V::Mask, 0}}},
        DecodeCase{"ZeroRecordsForStorageOfOne", Part::Element, "04", E_FAIL, {}},
        DecodeCase{"CountOctetOfZero", Part::Element, "04 00 01 ff 00 00", E_FAIL, {}},
        DecodeCase{"CountOctetOf255", Part::Element, "04 ff", E_FAIL, {}},
        DecodeCase{"Version127", Part::Element, "ff 00", E_FAIL, {}},
        DecodeCase{"Version127Global", Part::Global, "ff 00 00", E_FAIL, {}},
        DecodeCase{"EveryFieldInRecordOrder", Part::Element, "84 ff 01 02 03 04 05 06 07 08", S_OK,
                   kEveryFieldNumbered},
        DecodeCase{"EveryFieldTruncated",
                   Part::Element,
                   "84 3f 01 02",
                   S_OK,
                   {{&V::Mask, 0x3f},
                    {&V::Red, 1},
                    {&V::Green, 2},
                    {&V::Blue, 0},
                    {&V::Alpha, 0},
                    {&V::Symbol, 0},
                    {&V::LineType, 0},
                    {&V::Thickness, 0},
                    {&V::AsmMask, 0}}},
        DecodeCase{"OctetsAfterTheRecordIgnored",
                   Part::Element,
                   "84 08 03 ff ff",
                   S_OK,
                   {{&V::Mask, 0x08}, {&V::LineType, 3}}},
        DecodeCase{"UnnamedMaskBitsReadNoOctets", Part::Element, "84 c4 09", S_OK, {{&V::Mask, 0xc4}, {&V::Symbol, 9}}},
        DecodeCase{
            "Version0AddsAlphaToAsmMask", Part::Element, "80 20 05", S_OK, {{&V::Mask, 0x20}, {&V::AsmMask, 0x07}}},
        DecodeCase{"Version1AddsAlphaToAsmMask",
                   Part::Element,
                   "81 21 0a 0b 0c 01",
                   S_OK,
                   {{&V::Mask, 0x21}, {&V::Red, 0x0a}, {&V::Green, 0x0b}, {&V::Blue, 0x0c}, {&V::AsmMask, 0x03}}},
        DecodeCase{
            "Version2AsmMaskWithoutColour", Part::Element, "82 20 08", S_OK, {{&V::Mask, 0x20}, {&V::AsmMask, 0x08}}},
        DecodeCase{"Version4KeepsAsmMask", Part::Element, "84 20 01", S_OK, {{&V::Mask, 0x20}, {&V::AsmMask, 0x01}}},
        DecodeCase{"Version4GlobalKeepsOptionalWithoutItsBit",
                   Part::Global,
                   "84 09 00",
                   S_OK,
                   {{&V::GlobalFlags, 0x09}, {&V::GlobalTrailing, 0x00}}},
        DecodeCase{"Version4GlobalEveryOctet",
                   Part::Global,
                   "84 2f 5a 01 77",
                   S_OK,
                   {{&V::GlobalFlags, 0x2f}, {&V::GlobalOptional, 0x5a}, {&V::GlobalTrailing, 0x01}}},
        DecodeCase{
            "Version4GlobalHeaderOnly", Part::Global, "84", S_OK, {{&V::GlobalFlags, 0}, {&V::GlobalTrailing, 0}}},
        DecodeCase{"Version3GlobalLeavesTrailing",
                   Part::Global,
                   "83 05 07 09",
                   S_OK,
                   {{&V::GlobalFlags, 0x05}, {&V::GlobalOptional, 0x07}}},
        DecodeCase{"OldGlobalHeaderOnly", Part::Global, "80", S_OK, {{&V::GlobalFlags, 0}, {&V::GlobalOptional, 0}}},
        DecodeCase{"Legacy913NotInVersion0",
                   Part::Global,
                   "80 c0 91",
                   S_OK,
                   {{&V::GlobalFlags, 0xc0}, {&V::GlobalOptional, 0x91}}},
        DecodeCase{"LegacyValueNeedsBothHighBits",
                   Part::Global,
                   "81 40 91",
                   S_OK,
                   {{&V::GlobalFlags, 0x40}, {&V::GlobalOptional, 0x91}}},
        DecodeCase{"LegacyMatchIgnoresLowFlagBits",
                   Part::Global,
                   "81 c5 91",
                   S_OK,
                   {{&V::GlobalFlags, 0xff}, {&V::GlobalOptional, 0xff}}},
        DecodeCase{"Legacy145NotInVersion2",
                   Part::Global,
                   "82 00 91",
                   S_OK,
                   {{&V::GlobalFlags, 0x00}, {&V::GlobalOptional, 0x91}}},
        DecodeCase{"Legacy913NotInVersion3",
                   Part::Global,
                   "83 c0 91",
                   S_OK,
                   {{&V::GlobalFlags, 0xc0}, {&V::GlobalOptional, 0x91}}}),
    CaseName);

// The older-version rule looks at the AsmMask the record holds once read, whether or not the
// sequence carried an AsmMask octet.
TEST(DecodeValue, OlderVersionsAddAlphaToTheAsmMaskTheRecordHolds) {
  // Indexed by version. The record starts with AsmMask 0x01: versions 0 to 2 add 0x02 and give
  // 0x03, versions 3 and 4 leave 0x01.
  const std::uint8_t expected[] = {0x03, 0x03, 0x03, 0x01, 0x01};
  for (std::uint8_t version = 0; version <= 4; ++version) {
    Values record;
    record.AsmMask = 0x01;
    // 0x80 marks a single record, so version 2 gives the octets 82 00. The empty Mask means that
    // no field octet is read and AsmMask keeps the value set above.
    const std::uint8_t octets[] = {static_cast<std::uint8_t>(0x80 | version), 0x00};
    EXPECT_EQ(DecodeValue(&record, octets, 2), S_OK);
    EXPECT_EQ(record.AsmMask, expected[version]) << "version " << int{version};
  }
}

// Covers zero, small negative lengths and the lowest integer, for all three decoders.
TEST(Decoders, RefuseLengthsBelowOneBeforeLookingAtTheSequence) {
  // A well-formed version 4 record, so that only the length can be the reason for the refusal.
  const std::uint8_t octets[] = {0x84, 0x01, 0xff, 0x00, 0x00};
  for (const std::int32_t length : {0, -1, -5, INT_MIN}) {
    // With the null pointer, a decoder that read the first octet before testing the length would
    // fail here. The cast gives both list elements one type, which the loop needs to deduce the
    // list.
    for (const std::uint8_t* sequence : {static_cast<const std::uint8_t*>(nullptr), octets}) {
      Values record = Noisy();
      EXPECT_EQ(DecodeValue(&record, sequence, length), E_FAIL) << length;
      EXPECT_EQ(DecodeGlobal(&record, sequence, length), E_FAIL) << length;
      EXPECT_EQ(Describe(record), Describe(Noisy()));
      // A null address asks for an array of the decoder's own; the odd count of 7 shows whether
      // anything was stored before the refusal.
      Values* address = nullptr;
      std::uint32_t count = 7;
      EXPECT_EQ(DecodeValues(sequence, length, &address, &count), E_FAIL) << length;
      EXPECT_EQ(address, nullptr);
      EXPECT_EQ(count, 7u);
    }
  }
}

struct OwnArrayCase {
  const char* Name;
  const char* Octets;
  // The records wanted in full, in order; their number is also the count that the decoder must
  // report.
  std::vector<Values> Records;
  friend void PrintTo(const OwnArrayCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }
};

class DecodeValuesOwnArray : public testing::TestWithParam<OwnArrayCase> {};

// Starts from a null address and a count of 0, so the decoder must allocate, and each record is
// checked over all its fields.
TEST_P(DecodeValuesOwnArray, HoldsEveryRecordClearedThenDecoded) {
  const std::vector<std::uint8_t> octets = Octets(GetParam().Octets);
  Values* records = nullptr;
  std::uint32_t count = 0;
  // These checks stop the test at once, because the loop below would otherwise index an array that
  // is missing or shorter than the wanted list.
  ASSERT_EQ(DecodeValues(octets.data(), static_cast<std::int32_t>(octets.size()), &records, &count), S_OK);
  // Holds for zero records too: the array is then empty but not null, and is still the caller's to
  // release.
  ASSERT_NE(records, nullptr);
  ASSERT_EQ(count, GetParam().Records.size());
  for (std::uint32_t i = 0; i < count; ++i) EXPECT_EQ(Describe(records[i]), Describe(GetParam().Records[i])) << i;
  delete[] records;
}

// In "04 03 01 0a 0b 0c" the count is 3 but the octets end after the first record, so the other
// two read an empty Mask and stay cleared. "04" lacks even its count octet, which reads as 0. In
// the version 2 sequence the records are 20 01, then 01 ff 00 00, then 20 08: the first AsmMask
// becomes 0x03, the second stays 0 and the third stays 0x08, as 0x01 is not set in it.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DecodeValuesOwnArray,
    testing::Values(OwnArrayCase{"ThreeCountedOneGiven",
                                 "04 03 01 0a 0b 0c",
                                 {With({}, {{&V::Mask, 0x01}, {&V::Red, 0x0a}, {&V::Green, 0x0b}, {&V::Blue, 0x0c}}),
                                  Values{}, Values{}}},
                    OwnArrayCase{"NoRecords", "04", {}}, OwnArrayCase{"CountOctetOfZero", "04 00 08 01", {}},
                    OwnArrayCase{"SingleRecord", "84 04 02", {With({}, {{&V::Mask, 0x04}, {&V::Symbol, 2}})}},
                    OwnArrayCase{"Version2RuleOnEachRecord",
                                 "02 03 20 01 01 ff 00 00 20 08",
                                 {With({}, {{&V::Mask, 0x20}, {&V::AsmMask, 0x03}}),
                                  With({}, {{&V::Mask, 0x01}, {&V::Red, 0xff}}),
                                  With({}, {{&V::Mask, 0x20}, {&V::AsmMask, 0x08}})}},
                    OwnArrayCase{"Count255AllEmpty", "04 ff", std::vector<Values>(255)}),
    CaseName);

// Asked for an array of its own, DecodeValues refuses an unknown version before it allocates or
// writes anything.
TEST(DecodeValuesOwnArray, RefusesVersionsAbove4LeavingAddressAndCount) {
  // Versions 5 and 127, each with the high bit (85, ff) and without it (05, 7f), so the version is
  // refused in both forms of the header.
  for (const char* hex : {"85 01 ff 00 00", "05 02 00 00", "ff", "7f 00"}) {
    const std::vector<std::uint8_t> octets = Octets(hex);
    Values callers = Noisy();
    // Neither pair selects the caller's storage, which takes a non-null address with a count of
    // exactly 1.
    for (const auto& [address, count] : {std::pair<Values*, std::uint32_t>{nullptr, 0u}, {&callers, 2u}}) {
      Values* records = address;
      std::uint32_t recordCount = count;
      EXPECT_EQ(DecodeValues(octets.data(), static_cast<std::int32_t>(octets.size()), &records, &recordCount), E_FAIL)
          << hex;
      EXPECT_EQ(records, address) << hex;
      EXPECT_EQ(recordCount, count) << hex;
    }
    EXPECT_EQ(Describe(callers), Describe(Noisy())) << hex;
  }
}

// Any address the caller passes with a count other than 1 (or a null address with count 1) is
// replaced by the decoder's own array, and never released.
TEST(DecodeValues, ReplacesTheCallersAddressWithoutReleasingIt) {
  // Version 4 with a count of 2: the first record is Mask 0x10 with Thickness 5, the second an
  // empty Mask.
  const std::uint8_t octets[] = {0x04, 0x02, 0x10, 0x05, 0x00};
  Values callers[2] = {Noisy(), Noisy()};
  // The three ways to miss the caller's-storage path: a count above 1, a count of 0, and a count
  // of 1 without an address.
  for (const auto& [address, count] : {std::pair<Values*, std::uint32_t>{callers, 2u}, {callers, 0u}, {nullptr, 1u}}) {
    Values* records = address;
    std::uint32_t recordCount = count;
    ASSERT_EQ(DecodeValues(octets, sizeof octets, &records, &recordCount), S_OK);
    // Must stop the test before the delete[] below, which would otherwise be given an array on the
    // stack.
    ASSERT_NE(records, callers);
    ASSERT_EQ(recordCount, 2u);
    EXPECT_EQ(Describe(records[0]), Describe(With({}, {{&V::Mask, 0x10}, {&V::Thickness, 5}})));
    EXPECT_EQ(Describe(records[1]), Describe(Values{}));
    delete[] records;
  }
  // The noisy contents must survive all three calls, which shows that the decoder did not write
  // through the address it replaced.
  EXPECT_EQ(Describe(callers[0]), Describe(Noisy()));
  EXPECT_EQ(Describe(callers[1]), Describe(Noisy()));
}

}  // namespace
