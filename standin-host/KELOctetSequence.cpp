/*
 * Holds octets by value and carries them in a CORBAAny, which copies the sequence on the way in
 * and out. Broken preconditions end the process through KELFatalError.
 */
#include "KELOctetSequence.h"

#include "KELHostServices.h"

namespace {
constexpr const char* kSourceFile = "standin-host/KELOctetSequence.cpp";
}

_SEQUENCE_octet::_SEQUENCE_octet() = default;

_SEQUENCE_octet::_SEQUENCE_octet(int iLength, const unsigned char* iOctets) {
  if (iLength < 0) KELFatalError("AssertionFailed:iLength >= 0", nullptr, nullptr, nullptr, kSourceFile, __LINE__);
  if (iLength > 0 && iOctets == nullptr)
    KELFatalError("AssertionFailed:iOctets", nullptr, nullptr, nullptr, kSourceFile, __LINE__);
  if (iLength > 0) Octets.assign(iOctets, iOctets + iLength);
}

_SEQUENCE_octet::~_SEQUENCE_octet() = default;

int _SEQUENCE_octet::length() const { return static_cast<int>(Octets.size()); }

unsigned char& _SEQUENCE_octet::operator[](int iIndex) {
  // Lets callers write &sequence[0] without testing for length 0; the address is valid, but there
  // is no octet of the sequence behind it.
  if (Octets.empty() && iIndex == 0) return EmptyOctet;
  if (iIndex < 0 || static_cast<std::size_t>(iIndex) >= Octets.size())
    KELFatalError("AssertionFailed:iIndex < length()", nullptr, nullptr, nullptr, kSourceFile, __LINE__);
  return Octets[static_cast<std::size_t>(iIndex)];
}

const unsigned char& _SEQUENCE_octet::operator[](int iIndex) const {
  // The cast shares the checks above and changes nothing.
  return const_cast<_SEQUENCE_octet&>(*this)[iIndex];
}

CORBAAny::CORBAAny() = default;
CORBAAny::~CORBAAny() = default;

void CORBAAny::operator<<(const _SEQUENCE_octet& iSequence) {
  Sequence = iSequence;
  HasSequence = true;
}

int CORBAAny::operator>>(_SEQUENCE_octet& oSequence) const {
  // oSequence stays untouched here; an empty sequence that was put in still returns 1.
  if (!HasSequence) return 0;
  oSequence = Sequence;
  return 1;
}
