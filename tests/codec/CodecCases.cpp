/*
 * Turns records and encoded buffers into hexadecimal text, so that a failed comparison shows the
 * octets.
 */
#include "CodecCases.h"

#include <cstring>
#include <vector>

#include "PluginUnderTest.h"

namespace CodecCases {

std::string Describe(const Values& iRecord) {
  std::vector<std::uint8_t> fields(sizeof(Values));
  // Copies the record's raw bytes, so fields that its Mask does not name are compared too.
  std::memcpy(fields.data(), &iRecord, sizeof(Values));
  return Hex(fields);
}

// The buffer must come from new[] and hold iLength octets. The text is made before the release,
// and the pointer is dead afterwards.
std::string TakeOctets(std::uint8_t* iSequence, std::int32_t iLength) {
  std::string text = Hex(std::vector<std::uint8_t>(iSequence, iSequence + iLength));
  delete[] iSequence;
  return text;
}

}  // namespace CodecCases
