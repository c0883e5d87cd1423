#include "KELOctetSequence.h"

#include "KELHostServices.h"

namespace {
constexpr const char* kSourceFile = "standin-host/KELOctetSequence.cpp";
}

void _SEQUENCE_octet::AssignChecked(int iLength, const unsigned char* iOctets) {
  if (iLength < 0) KELFatalError("AssertionFailed:iLength >= 0", nullptr, nullptr, nullptr, kSourceFile, __LINE__);
  if (iLength > 0 && iOctets == nullptr)
    KELFatalError("AssertionFailed:iOctets", nullptr, nullptr, nullptr, kSourceFile, __LINE__);
  if (iLength > kInlineCapacity) {
    AssignSpilled(iLength, iOctets);
    return;
  }
  Length = 0;
}

void _SEQUENCE_octet::AssignSpilled(int iLength, const unsigned char* iOctets) {
  if (iLength > SpilledCapacity) {
    // The old block goes only once the new one is there: iOctets may lie in it.
    auto* block = new unsigned char[static_cast<std::size_t>(iLength)];
    std::memcpy(block, iOctets, static_cast<std::size_t>(iLength));
    delete[] Spilled;
    Spilled = block;
    SpilledCapacity = iLength;
  } else {
    std::memmove(Spilled, iOctets, static_cast<std::size_t>(iLength));
  }
  Length = iLength;
}

void _SEQUENCE_octet::ReleaseSpilled() { delete[] Spilled; }

const unsigned char& _SEQUENCE_octet::OctetOutside(int iIndex) const {
  // Octet 0 of an empty sequence is the first inline octet: addressable, and never part of a value.
  if (Length == 0 && iIndex == 0) return Inline[0];
  KELFatalError("AssertionFailed:iIndex < length()", nullptr, nullptr, nullptr, kSourceFile, __LINE__);
}
