/*
 * Keeps an object's properties in a vector whose first PropertyCount entries are live; entries
 * beyond that are spare storage left by Clear. Both setters go through Slot, which finds or makes
 * the live entry, and GetPropertyValue searches the same range by name. Clear must therefore only
 * reset the count, or refilling would allocate again.
 */
#include "StandInObject.h"

#include <cstdint>

#include "LoadedWord.h"

namespace StandIn {

namespace {

// Needs iLength from one to two times the word size: shorter would wrap last around, longer would
// leave the middle uncompared. For 12 octets and an 8-octet word last is 4, so the words cover
// octets 0 to 7 and 4 to 11.
template <class TWord>
bool SameEnds(const char* iLeft, const char* iRight, std::size_t iLength) {
  const std::size_t last = iLength - sizeof(TWord);
  return LoadedAt<TWord>(iLeft) == LoadedAt<TWord>(iRight) &&
         LoadedAt<TWord>(iLeft + last) == LoadedAt<TWord>(iRight + last);
}

// Whether two names are the same: a group's name, of four to sixteen octets, in
// two overlapping words a side, without a call.
bool SameName(std::string_view iLeft, std::string_view iRight) {
  const std::size_t length = iLeft.size();
  if (length != iRight.size()) return false;
  if (length >= sizeof(std::uint64_t) && length <= 2 * sizeof(std::uint64_t)) {
    return SameEnds<std::uint64_t>(iLeft.data(), iRight.data(), length);
  }
  if (length >= sizeof(std::uint32_t) && length < sizeof(std::uint64_t)) {
    return SameEnds<std::uint32_t>(iLeft.data(), iRight.data(), length);
  }
  return iLeft == iRight;
}

}  // namespace

Object::Object(bool iOffersProperties) : OffersProperties(iOffersProperties) {}

void Object::SetProperty(std::string iName, std::vector<std::uint8_t> iOctets) {
  Slot(iName).second = std::move(iOctets);
}

void Object::AssignProperty(std::string_view iName, std::span<const std::uint8_t> iOctets) {
  Slot(iName).second.assign(iOctets.begin(), iOctets.end());
}

// The returned reference holds only until a later call grows the vector.
std::pair<std::string, std::vector<std::uint8_t>>& Object::Slot(std::string_view iName) {
  for (std::size_t i = 0; i < PropertyCount; ++i) {
    if (Properties[i].first == iName) return Properties[i];
  }
  if (PropertyCount == Properties.size()) Properties.emplace_back();
  // A spare entry still has its old octets here; both callers replace them.
  Properties[PropertyCount].first.assign(iName);
  return Properties[PropertyCount++];
}

void Object::Clear() { PropertyCount = 0; }

void* Object::QueryInterface(const char* iInterfaceName) {
  // The name's length first: the comparison of so short a text is then a few moves.
  if (OffersProperties && std::string_view(iInterfaceName) == KELIProperty::InterfaceName) {
    return static_cast<KELIProperty*>(this);
  }
  return nullptr;
}

HRESULT Object::GetPropertyValue(const KELUnicodeString& iName, CORBAAny& oValue) {
  const std::string_view name(iName.CastToCharPtr(), static_cast<std::size_t>(iName.GetLengthInChar()));
  for (std::size_t i = 0; i < PropertyCount; ++i) {
    if (SameName(Properties[i].first, name)) {
      const auto& octets = Properties[i].second;
      oValue.AssignOctets(static_cast<int>(octets.size()), octets.data());
      return S_OK;
    }
  }
  return E_FAIL;
}

}  // namespace StandIn
