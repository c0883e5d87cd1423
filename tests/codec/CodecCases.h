#pragma once

#include <cstdint>
#include <string>

#include "CodecRecords.h"

namespace CodecCases {

using namespace CodecRecords;

// The twelve fields in order, in hexadecimal, for readable comparisons.
std::string Describe(const Values& iRecord);

// The octets of an encoder's buffer in hexadecimal; releases the buffer as callers must.
std::string TakeOctets(std::uint8_t* iSequence, std::int32_t iLength);

}  // namespace CodecCases
