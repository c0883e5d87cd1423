// Encoding: the version-4 octets each encoder writes, and only the fields the masks name.
#include <gtest/gtest.h>

#include <vector>

#include "CodecCases.h"

namespace {

using namespace CodecCases;
using V = Values;

// Chooses the function that Encode calls. Only Values passes the number of records on; Value and
// Global get just the address, so their cases hold a single record.
enum class Encoder { Value, Values, Global };

// Octets is compared as text, so it must match the form TakeOctets gives: two lower-case digits
// for each octet, single spaces between them and none at the end.
struct EncodeCase {
  const char* Name;
  Encoder Operation;
  std::vector<Values> Records;
  const char* Octets;
  // GoogleTest finds this friend through argument-dependent lookup and prints a case by its name
  // instead of dumping the bytes of the struct.
  friend void PrintTo(const EncodeCase& iCase, std::ostream* oStream) { *oStream << iCase.Name; }
};

std::string Encode(const EncodeCase& iCase) {
  std::uint8_t* sequence = nullptr;
  std::int32_t length = -1;
  const auto count = static_cast<std::uint32_t>(iCase.Records.size());
  // A null address is refused whatever the count, so no records still come from somewhere.
  const Values unused = Noisy();
  // data() of an empty vector may be null, hence the substitute. Its noisy fields would show in
  // the octets if an encoder read it despite a count of 0.
  const Values* records = iCase.Records.empty() ? &unused : iCase.Records.data();
  switch (iCase.Operation) {
    case Encoder::Value: EncodeValue(records, &sequence, &length); break;
    case Encoder::Values: EncodeValues(records, count, &sequence, &length); break;
    case Encoder::Global: EncodeGlobal(records, &sequence, &length); break;
  }
  return TakeOctets(sequence, length);
}

// Every record starts from Noisy(): fields the masks do not name, and the other part of the
// record, hold values that must not appear in the octets.
Values Record(const std::vector<FieldValue>& iFields) { return With(Noisy(), iFields); }

class Encoding : public testing::TestWithParam<EncodeCase> {};

TEST_P(Encoding, WritesExactlyTheseOctets) { EXPECT_EQ(Encode(GetParam()), GetParam().Octets); }

// No records give 04 alone, one gives 84 and the record, more give 04, the count and the records.
// A record is its mask, then the fields of the set bits, lowest bit first: 0x29 is 0x20 + 0x08 +
// 0x01, so AsmColourLineTypeAsmMask writes three colour octets, the line type 03 and the asm mask
// 09. A global record is its flags, the optional octet only if 0x04 is set, as in 0x0d but not
// 0x09, and the trailing octet even when it is zero.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Encoding,
    testing::Values(
        EncodeCase{"MeshRed",
                   Encoder::Value,
                   {Record({{&V::Mask, 0x01}, {&V::Red, 0xff}, {&V::Green, 0x00}, {&V::Blue, 0x00}})},
                   "84 01 ff 00 00"},
        EncodeCase{
            "MeshColourAlpha",
            Encoder::Value,
            {Record({{&V::Mask, 0x03}, {&V::Red, 0x12}, {&V::Green, 0x34}, {&V::Blue, 0x56}, {&V::Alpha, 0x80}})},
            "84 03 12 34 56 80"},
        EncodeCase{"LineTypeThickness",
                   Encoder::Value,
                   {Record({{&V::Mask, 0x18}, {&V::LineType, 3}, {&V::Thickness, 2}})},
                   "84 18 03 02"},
        EncodeCase{"EdgeColourLineTypeThickness",
                   Encoder::Value,
                   {Record({{&V::Mask, 0x19},
                            {&V::Red, 0x00},
                            {&V::Green, 0x80},
                            {&V::Blue, 0xff},
                            {&V::LineType, 2},
                            {&V::Thickness, 5}})},
                   "84 19 00 80 ff 02 05"},
        EncodeCase{"PointColourSymbol",
                   Encoder::Value,
                   {Record({{&V::Mask, 0x05}, {&V::Red, 0xff}, {&V::Green, 0x00}, {&V::Blue, 0x00}, {&V::Symbol, 7}})},
                   "84 05 ff 00 00 07"},
        EncodeCase{"AsmColourLineTypeAsmMask",
                   Encoder::Value,
                   {Record({{&V::Mask, 0x29},
                            {&V::Red, 0xff},
                            {&V::Green, 0xff},
                            {&V::Blue, 0x00},
                            {&V::LineType, 3},
                            {&V::AsmMask, 0x09}})},
                   "84 29 ff ff 00 03 09"},
        EncodeCase{"ClearedRecord", Encoder::Value, {Values{}}, "84 00"},
        EncodeCase{"TwoRecords",
                   Encoder::Values,
                   {Record({{&V::Mask, 0x01}, {&V::Red, 1}, {&V::Green, 2}, {&V::Blue, 3}}),
                    Record({{&V::Mask, 0x08}, {&V::LineType, 4}})},
                   "04 02 01 01 02 03 08 04"},
        EncodeCase{"NoRecords", Encoder::Values, {}, "04"},
        EncodeCase{
            "GlobalHidden", Encoder::Global, {Record({{&V::GlobalFlags, 0x09}, {&V::GlobalTrailing, 0}})}, "84 09 00"},
        EncodeCase{"GlobalHiddenUnpickable",
                   Encoder::Global,
                   {Record({{&V::GlobalFlags, 0x2b}, {&V::GlobalTrailing, 0}})},
                   "84 2b 00"},
        EncodeCase{"GlobalOptional",
                   Encoder::Global,
                   {Record({{&V::GlobalFlags, 0x0d}, {&V::GlobalOptional, 0x5a}, {&V::GlobalTrailing, 0x01}})},
                   "84 0d 5a 01"}),
    [](const auto& iInfo) { return std::string(iInfo.param.Name); });

// The counted form drops the count for a single record and gives the 84 form. Bits 0x40 and 0x80
// stay in the mask octet but name no field: a mask of 0xff is followed by three colour octets and
// five single ones, eight in all. In ThreeRecordsOneEmpty the cleared record still takes one
// octet, its mask 00, between 04 09 and 02 7f.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Encoding,
    testing::Values(
        EncodeCase{"ClearedGlobal", Encoder::Global, {Values{}}, "84 00 00"},
        EncodeCase{"OneRecordThroughTheCountedForm",
                   Encoder::Values,
                   {Record({{&V::Mask, 0x10}, {&V::Thickness, 0x3f}})},
                   "84 10 3f"},
        EncodeCase{"UnnamedMaskBitsAddNoOctets", Encoder::Value, {Record({{&V::Mask, 0xc0}})}, "84 c0"},
        EncodeCase{
            "EveryFieldInRecordOrder", Encoder::Value, {Record(kEveryFieldNumbered)}, "84 ff 01 02 03 04 05 06 07 08"},
        EncodeCase{"EveryGlobalFlag",
                   Encoder::Global,
                   {Record({{&V::GlobalFlags, 0xff}, {&V::GlobalOptional, 0xfe}, {&V::GlobalTrailing, 0xfd}})},
                   "84 ff fe fd"},
        EncodeCase{
            "ThreeRecordsOneEmpty",
            Encoder::Values,
            {Record({{&V::Mask, 0x04}, {&V::Symbol, 9}}), Values{}, Record({{&V::Mask, 0x02}, {&V::Alpha, 0x7f}})},
            "04 03 04 09 00 02 7f"}),
    [](const auto& iInfo) { return std::string(iInfo.param.Name); });

TEST(EncodeValues, CountsUpTo255InTheCountOctet) {
  std::vector<Values> records(255);
  // The values left are 00, 40, 80 and c0, whose bits name no field, so each record is exactly one
  // octet long.
  for (std::size_t i = 0; i < records.size(); ++i) records[i].Mask = static_cast<std::uint8_t>(i & 0xC0);
  std::uint8_t* sequence = nullptr;
  std::int32_t length = 0;
  EncodeValues(records.data(), 255, &sequence, &length);
  const std::string octets = TakeOctets(sequence, length);
  // One octet for the 04, one for the count and 255 masks: a wider count would make the sequence
  // longer.
  ASSERT_EQ(length, 2 + 255);
  EXPECT_EQ(octets.substr(0, 6), "04 ff ");
}

}  // namespace
