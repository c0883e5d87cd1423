#pragma once

#include <array>
#include <vector>

#include "KELHostApi.h"

// The host's octet sequence. It copies the octets it is made from; octet 0 may be addressed even
// when the sequence is empty, so that a caller can pass "address of octet 0 and length" uniformly.
class KEL_HOST_API _SEQUENCE_octet {
 public:
  _SEQUENCE_octet();
  _SEQUENCE_octet(int iLength, const unsigned char* iOctets);
  // A copy takes the inline room whole, in a few moves, and the heap's octets only when in use.
  _SEQUENCE_octet(const _SEQUENCE_octet& iOther);
  _SEQUENCE_octet& operator=(const _SEQUENCE_octet& iOther);
  ~_SEQUENCE_octet();

  int length() const { return Length; }
  unsigned char& operator[](int iIndex);
  const unsigned char& operator[](int iIndex) const;

 private:
  const unsigned char* Data() const;

  // The octet sequences of graphic properties are short: they live in the sequence itself, so that
  // making and copying one takes nothing from the heap; only a longer one spills into Spilled.
  static constexpr int kInlineCapacity = 32;
  std::array<unsigned char, kInlineCapacity> Inline{};
  std::vector<unsigned char> Spilled;
  int Length = 0;
};

// The host's any value, here only ever carrying an octet sequence, stored by value.
class KEL_HOST_API CORBAAny {
 public:
  CORBAAny();
  ~CORBAAny();

  void operator<<(const _SEQUENCE_octet& iSequence);
  // Copies the stored sequence out: 1 when the any holds one, else 0 and the target is untouched.
  int operator>>(_SEQUENCE_octet& oSequence) const;

 private:
  _SEQUENCE_octet Sequence;
  bool HasSequence = false;
};
