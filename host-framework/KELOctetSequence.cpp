#include "KELOctetSequence.h"

#include <algorithm>
#include <utility>

#include "KELHostServices.h"

namespace {
constexpr const char* kSourceFile = "standin-host/KELOctetSequence.cpp";
}

_SEQUENCE_octet::_SEQUENCE_octet() = default;

_SEQUENCE_octet::_SEQUENCE_octet(int iLength, const unsigned char* iOctets) {
  if (iLength < 0) KELFatalError("AssertionFailed:iLength >= 0", nullptr, nullptr, nullptr, kSourceFile, __LINE__);
  if (iLength > 0 && iOctets == nullptr)
    KELFatalError("AssertionFailed:iOctets", nullptr, nullptr, nullptr, kSourceFile, __LINE__);
  Length = iLength;
  if (iLength <= kInlineCapacity) {
    std::copy_n(iOctets, iLength, Inline.begin());
  } else {
    Spilled.assign(iOctets, iOctets + iLength);
  }
}

_SEQUENCE_octet::_SEQUENCE_octet(const _SEQUENCE_octet& iOther) { *this = iOther; }

_SEQUENCE_octet& _SEQUENCE_octet::operator=(const _SEQUENCE_octet& iOther) {
  if (this == &iOther) return *this;
  // The inline room is copied whole: a copy of fixed size takes a few moves, one of the octets
  // alone a call.
  Inline = iOther.Inline;
  Length = iOther.Length;
  if (Length <= kInlineCapacity) {
    Spilled.clear();
  } else {
    Spilled = iOther.Spilled;
  }
  return *this;
}

_SEQUENCE_octet::~_SEQUENCE_octet() = default;

const unsigned char* _SEQUENCE_octet::Data() const {
  return Length <= kInlineCapacity ? Inline.data() : Spilled.data();
}

unsigned char& _SEQUENCE_octet::operator[](int iIndex) {
  return const_cast<unsigned char&>(std::as_const(*this)[iIndex]);
}

const unsigned char& _SEQUENCE_octet::operator[](int iIndex) const {
  // Octet 0 of an empty sequence is the first inline octet: addressable, and never part of a value.
  if (Length == 0 && iIndex == 0) return Inline[0];
  if (iIndex < 0 || iIndex >= Length)
    KELFatalError("AssertionFailed:iIndex < length()", nullptr, nullptr, nullptr, kSourceFile, __LINE__);
  return Data()[iIndex];
}

CORBAAny::CORBAAny() = default;
CORBAAny::~CORBAAny() = default;

void CORBAAny::operator<<(const _SEQUENCE_octet& iSequence) {
  Sequence = iSequence;
  HasSequence = true;
}

int CORBAAny::operator>>(_SEQUENCE_octet& oSequence) const {
  if (!HasSequence) return 0;
  oSequence = Sequence;
  return 1;
}
