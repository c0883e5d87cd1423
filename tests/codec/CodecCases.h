#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CodecRecords.h"

namespace CodecCases {

using namespace CodecRecords;

// Mask 0xff and each field it names numbered from 1 in record order: the record that the octets
// 84 ff 01 02 03 04 05 06 07 08 carry.
inline const std::vector<FieldValue> kEveryFieldNumbered = {
    {&Values::Mask, 0xff}, {&Values::Red, 1},      {&Values::Green, 2},     {&Values::Blue, 3},   {&Values::Alpha, 4},
    {&Values::Symbol, 5},  {&Values::LineType, 6}, {&Values::Thickness, 7}, {&Values::AsmMask, 8}};

// The twelve fields in order, in hexadecimal, for readable comparisons.
std::string Describe(const Values& iRecord);

// The octets of an encoder's buffer in hexadecimal; releases the buffer as callers must.
std::string TakeOctets(std::uint8_t* iSequence, std::int32_t iLength);

}  // namespace CodecCases
