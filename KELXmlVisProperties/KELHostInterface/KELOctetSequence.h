#pragma once

#include <array>
#include <cstring>

#include "KELHostApi.h"

// The host's octet sequence. It copies the octets it is made from; octet 0 may be addressed even
// when the sequence is empty, so that a caller can pass "address of octet 0 and length" uniformly.
//
// A plug-in makes, fills, reads and drops one for every group it loads or saves: the steps on a
// sequence that lives in its own room are inline and never touch the heap, so that only a longer
// sequence costs a call into the framework, which alone allocates and frees its octets.
class KEL_HOST_API _SEQUENCE_octet {
 public:
  _SEQUENCE_octet() = default;
  _SEQUENCE_octet(int iLength, const unsigned char* iOctets) { Assign(iLength, iOctets); }
  _SEQUENCE_octet(const _SEQUENCE_octet& iOther) { *this = iOther; }
  _SEQUENCE_octet& operator=(const _SEQUENCE_octet& iOther) {
    if (this == &iOther) return *this;
    if (iOther.Length > kInlineCapacity) {
      AssignSpilled(iOther.Length, iOther.Spilled);
      return *this;
    }
    // The inline room is copied whole: a copy of fixed size takes a few moves, one of the octets
    // alone a call.
    Inline = iOther.Inline;
    Length = iOther.Length;
    return *this;
  }
  ~_SEQUENCE_octet() {
    if (Spilled != nullptr) ReleaseSpilled();
  }

  int length() const { return Length; }
  unsigned char& operator[](int iIndex) { return const_cast<unsigned char&>(Octet(iIndex)); }
  const unsigned char& operator[](int iIndex) const { return Octet(iIndex); }

  // Host side: replaces the octets with a copy of iLength octets at iOctets, without a temporary.
  void Assign(int iLength, const unsigned char* iOctets) {
    if (iLength <= 0 || iLength > kInlineCapacity || iOctets == nullptr) {
      AssignChecked(iLength, iOctets);
      return;
    }
    std::memcpy(Inline.data(), iOctets, static_cast<std::size_t>(iLength));
    Length = iLength;
  }

 private:
  const unsigned char& Octet(int iIndex) const {
    // One unsigned comparison keeps out negative indices as well.
    if (static_cast<unsigned>(iIndex) >= static_cast<unsigned>(Length)) return OctetOutside(iIndex);
    return Length <= kInlineCapacity ? Inline[static_cast<std::size_t>(iIndex)] : Spilled[iIndex];
  }
  // Octet 0 of an empty sequence, or the fatal error of an index outside the sequence.
  const unsigned char& OctetOutside(int iIndex) const;
  // What the inline Assign leaves to the framework: the checks of its arguments, an empty
  // sequence, and octets that do not fit the inline room.
  void AssignChecked(int iLength, const unsigned char* iOctets);
  void AssignSpilled(int iLength, const unsigned char* iOctets);
  void ReleaseSpilled();

  // The octet sequences of graphic properties are short: they live in the sequence itself, so that
  // making and copying one takes nothing from the heap; only a longer one spills into Spilled, a
  // block of SpilledCapacity octets that the framework allocated and that is kept for reuse.
  static constexpr int kInlineCapacity = 32;
  std::array<unsigned char, kInlineCapacity> Inline{};
  unsigned char* Spilled = nullptr;
  int SpilledCapacity = 0;
  int Length = 0;
};

// The host's any value, here only ever carrying an octet sequence, stored by value.
class KEL_HOST_API CORBAAny {
 public:
  void operator<<(const _SEQUENCE_octet& iSequence) {
    Sequence = iSequence;
    HasSequence = true;
  }
  // Copies the stored sequence out: 1 when the any holds one, else 0 and the target is untouched.
  int operator>>(_SEQUENCE_octet& oSequence) const {
    if (!HasSequence) return 0;
    oSequence = Sequence;
    return 1;
  }

  // Host side: stores a copy of iLength octets at iOctets, without a temporary sequence.
  void AssignOctets(int iLength, const unsigned char* iOctets) {
    Sequence.Assign(iLength, iOctets);
    HasSequence = true;
  }

 private:
  _SEQUENCE_octet Sequence;
  bool HasSequence = false;
};
