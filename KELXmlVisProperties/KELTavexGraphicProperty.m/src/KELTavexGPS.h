#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "KELHostStatus.h"

// One property group of a modelled object. The global part carries VPGlobal; the element part
// carries one of VPMesh, VPEdge, VPLine, VPPoint and VPAsm. Creating a record clears it.
struct KELGraphicPropertyValues {
  std::uint8_t GlobalFlags = 0;
  std::uint8_t GlobalOptional = 0;
  std::uint8_t GlobalTrailing = 0;
  std::uint8_t Mask = 0;
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  std::uint8_t Alpha = 0;
  std::uint8_t Symbol = 0;
  std::uint8_t LineType = 0;
  std::uint8_t Thickness = 0;
  std::uint8_t AsmMask = 0;

  // Bits of GlobalFlags. Bits 0x40 and 0x80 have no name and are carried unchanged.
  static constexpr std::uint8_t ShowSet = 0x01;
  static constexpr std::uint8_t PickSet = 0x02;
  static constexpr std::uint8_t OptionalSet = 0x04;
  static constexpr std::uint8_t NoShow = 0x08;
  static constexpr std::uint8_t NoShowAlt = 0x10;
  static constexpr std::uint8_t NoPick = 0x20;

  // Bits of Mask and AsmMask: which element fields hold a value. 0x40 and 0x80 name no field.
  static constexpr std::uint8_t HasColor = 0x01;
  static constexpr std::uint8_t HasAlpha = 0x02;
  static constexpr std::uint8_t HasSymbol = 0x04;
  static constexpr std::uint8_t HasLineType = 0x08;
  static constexpr std::uint8_t HasThickness = 0x10;
  static constexpr std::uint8_t HasAsmMask = 0x20;

  void Clear() { *this = KELGraphicPropertyValues{}; }
  bool IsShown() const { return (GlobalFlags & (NoShow | NoShowAlt)) == 0; }
  bool IsPickable() const { return (GlobalFlags & NoPick) == 0; }
};

// The host stores records octet by octet and arrays of them contiguously.
static_assert(sizeof(KELGraphicPropertyValues) == 12);
static_assert(alignof(KELGraphicPropertyValues) == 1);
static_assert(std::is_standard_layout_v<KELGraphicPropertyValues>);
static_assert(std::is_trivially_copyable_v<KELGraphicPropertyValues>);
static_assert(offsetof(KELGraphicPropertyValues, GlobalFlags) == 0);
static_assert(offsetof(KELGraphicPropertyValues, Mask) == 3);
static_assert(offsetof(KELGraphicPropertyValues, Alpha) == 7);
static_assert(offsetof(KELGraphicPropertyValues, AsmMask) == 11);

// Property octet sequences, version 4 written, versions 0 to 4 read. Encoders hand the caller a
// buffer of exactly the sequence's length from new[], to be released with delete[].

void EncodeValues(const KELGraphicPropertyValues* iValues, std::uint32_t iCount, std::uint8_t** oSequence,
                  std::int32_t* oLength);
void EncodeValue(const KELGraphicPropertyValues* iValues, std::uint8_t** oSequence, std::int32_t* oLength);
void EncodeGlobal(const KELGraphicPropertyValues* iValues, std::uint8_t** oSequence, std::int32_t* oLength);

// Decodes into the caller's one record when *ioValues is set and *ioCount is 1; otherwise into a
// new[] array of its own, whose address and size replace *ioValues and *ioCount.
HRESULT DecodeValues(const std::uint8_t* iSequence, std::int32_t iLength, KELGraphicPropertyValues** ioValues,
                     std::uint32_t* ioCount);
HRESULT DecodeValue(KELGraphicPropertyValues* ioValues, const std::uint8_t* iSequence, std::int32_t iLength);
HRESULT DecodeGlobal(KELGraphicPropertyValues* ioValues, const std::uint8_t* iSequence, std::int32_t iLength);
