/*
 * Loads one XML element at a time back into a property group of the object. ReadElement parses the
 * element's attributes into the member Values, and DefineElement then encodes that same record and
 * defines it on the object, so the two must run in this order for one element. The readers only
 * add bits to Mask and never clear any, so ResetValues has to run between elements, or fields of
 * the previous one would be encoded with the next.
 */
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "KELTavexGraphicProperty.h"
#include "KELTavexNames.h"

namespace {

using Record = KELGraphicPropertyValues;

constexpr std::string_view kFalse = "false";

// The view borrows the string's text, so it must not outlive the string.
std::string_view TextOf(const KELUnicodeString& iText) {
  return {iText.CastToCharPtr(), static_cast<std::size_t>(iText.GetLengthInChar())};
}

std::optional<KELGroup> MatchGroup(const KELUnicodeString& iName) { return KELFindGroup(TextOf(iName)); }

// Both callers return S_OK after this, so an element of unknown name is reported but does not fail
// the load.
void ReportUnknownElement(const KELUnicodeString& iName) {
  std::fprintf(stderr, "Drop23 KELTavexGraphicProperty load not yet implemented %s\n", iName.CastToCharPtr());
}

// The status is not passed on: an absent attribute leaves the text empty, and that is what callers
// go by.
KELUnicodeString FetchAttribute(KELOsmTavexAttributes& iAttributes, const KELUnicodeString& iName) {
  KELUnicodeString text;
  iAttributes.GetAttributeValue(iName, text);
  return text;
}

constexpr std::uint8_t kNoDigit = 0xFF;

// The value of every byte as a hexadecimal digit, kNoDigit where it is none. A colour's digits are
// letters and figures at random: one load for each is cheaper than tests whose outcome the
// processor cannot foresee.
constexpr std::array<std::uint8_t, 256> kHexDigitValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(kNoDigit);
  for (int digit = 0; digit < 10; ++digit)
    values[static_cast<std::size_t>('0' + digit)] = static_cast<std::uint8_t>(digit);
  for (int digit = 0; digit < 6; ++digit) {
    values[static_cast<std::size_t>('a' + digit)] = static_cast<std::uint8_t>(10 + digit);
    values[static_cast<std::size_t>('A' + digit)] = static_cast<std::uint8_t>(10 + digit);
  }
  return values;
}();

std::optional<std::uint8_t> HexDigitValue(char iCharacter) {
  // A plain char may be signed; without the cast a byte from 0x80 up could index before the table.
  const std::uint8_t value = kHexDigitValues[static_cast<unsigned char>(iCharacter)];
  if (value == kNoDigit) return std::nullopt;
  return value;
}

// Reads two hex digits, high first, into oOctet (255 when they are not there). The position moves
// past every character examined but never past the end of the text.
inline bool ParseHexPair(const char*& ioPosition, std::uint8_t& oOctet) {
  // A failed pair thus leaves 255, not an old value. "1F" gives 1 * 16 + 15 = 31.
  oOctet = 255;
  if (*ioPosition == '\0') return false;
  const std::optional<std::uint8_t> high = HexDigitValue(*ioPosition++);
  if (!high) return false;
  if (*ioPosition == '\0') return false;
  const std::optional<std::uint8_t> low = HexDigitValue(*ioPosition++);
  if (!low) return false;
  oOctet = static_cast<std::uint8_t>(*high * 16 + *low);
  return true;
}

}  // namespace

HRESULT KELTavexGraphicProperty::ReadElement(KELOsmTavexDocument*, const KELUnicodeString& iName, IUnknown*,
                                             KELOsmTavexAttributes& iAttributes) {
  const std::optional<KELGroup> group = MatchGroup(iName);
  if (!group) {
    ReportUnknownElement(iName);
    return S_OK;
  }
  switch (*group) {
    case KELGroup::Global: ReadGlobal(iAttributes, Values); break;
    case KELGroup::Mesh: ReadColor(iAttributes, Values); break;
    case KELGroup::Edge:
    case KELGroup::Line: ReadCurve(iAttributes, Values); break;
    case KELGroup::Point: ReadPoint(iAttributes, Values); break;
    case KELGroup::Asm:
      ReadCurve(iAttributes, Values);
      // AsmMask names what the element gave; HasAsmMask makes it travel in the sequence.
      Values.AsmMask = Values.Mask;
      // Set after the copy, so that AsmMask does not list itself: a colour and a line type give
      // AsmMask 0x09 and Mask 0x29.
      Values.Mask |= Record::HasAsmMask;
      break;
  }
  return S_OK;
}

HRESULT KELTavexGraphicProperty::DefineElement(KELOsmTavexDocument*, const KELUnicodeString& iName, IUnknown*,
                                               KELOsmTavexLoader& iLoader) {
  const std::optional<KELGroup> group = MatchGroup(iName);
  if (!group) {
    ReportUnknownElement(iName);
    return S_OK;
  }
  std::uint8_t* octets = nullptr;
  std::int32_t length = 0;
  if (*group == KELGroup::Global) {
    EncodeGlobal(&Values, &octets, &length);
  } else {
    EncodeValue(&Values, &octets, &length);
  }
  // Declared first, so that the buffer goes back with delete[] after the any and the sequence.
  const std::unique_ptr<std::uint8_t[]> buffer(octets);
  // The sequence copies the octets and the any copies the sequence, so neither refers to the
  // buffer afterwards.
  _SEQUENCE_octet sequence(length, buffer.get());
  CORBAAny value;
  value << sequence;
  define_property(iName, value, iLoader);
  return S_OK;
}

// An absent attribute leaves its flags alone. A present one replaces the old state, and any text
// not matched as false means shown or pickable. From cleared flags, a false show gives NoShow with
// ShowSet, 0x09; a true pick then adds PickSet, 0x0B.
void KELTavexGraphicProperty::ReadGlobal(KELOsmTavexAttributes& iAttributes, Record& ioValues) {
  const KELUnicodeString show = FetchAttribute(iAttributes, AttributeNames.Show);
  if (show.GetLengthInChar() != 0) {
    ioValues.GlobalFlags &= static_cast<std::uint8_t>(~(Record::NoShow | Record::NoShowAlt));
    if (KELIsName(TextOf(show), kFalse)) ioValues.GlobalFlags |= Record::NoShow;
    ioValues.GlobalFlags |= Record::ShowSet;
  }
  const KELUnicodeString pick = FetchAttribute(iAttributes, AttributeNames.Pick);
  if (pick.GetLengthInChar() != 0) {
    ioValues.GlobalFlags &= static_cast<std::uint8_t>(~Record::NoPick);
    if (KELIsName(TextOf(pick), kFalse)) ioValues.GlobalFlags |= Record::NoPick;
    ioValues.GlobalFlags |= Record::PickSet;
  }
}

// "FF800040" gives red 255, green 128, blue 0 and alpha 64; without the last two digits alpha is
// 255 and HasAlpha is not added.
void KELTavexGraphicProperty::ReadColor(KELOsmTavexAttributes& iAttributes, Record& ioValues) {
  const KELUnicodeString color = FetchAttribute(iAttributes, AttributeNames.Color);
  const char* position = color.CastToCharPtr();
  const bool first = ParseHexPair(position, ioValues.Red);
  const bool second = ParseHexPair(position, ioValues.Green);
  const bool third = ParseHexPair(position, ioValues.Blue);
  if (first && second && third) {
    ioValues.Mask |= Record::HasColor;
    if (ParseHexPair(position, ioValues.Alpha)) ioValues.Mask |= Record::HasAlpha;
    return;
  }
  // Two digits alone are the alpha that saving writes for a colourless record.
  const bool alphaAlone = first && !second && !third;
  // Alpha must be taken before Red is overwritten below: "80" alone gives alpha 128 and three
  // colour octets of 255, without HasColor.
  ioValues.Alpha = alphaAlone ? ioValues.Red : 255;
  if (alphaAlone) ioValues.Mask |= Record::HasAlpha;
  ioValues.Red = ioValues.Green = ioValues.Blue = 255;
}

void KELTavexGraphicProperty::ReadCurve(KELOsmTavexAttributes& iAttributes, Record& ioValues) {
  ReadColor(iAttributes, ioValues);
  // The fetched string is a temporary that lives until the end of this statement, long enough for
  // the view passed to the lookup. HasLineType is then set even when the attribute is absent.
  ioValues.LineType = KELLookUpName<KELLineTypeNameViews, KELFirstLineType, KELLastLineType>(
      TextOf(FetchAttribute(iAttributes, AttributeNames.LineType)), KELDefaultLineType);
  ioValues.Mask |= Record::HasLineType;
  // An empty width, or one with no thickness nearer than 1000 mm, leaves Thickness untouched and
  // HasThickness unset.
  if (KELSucceeded(WidthToThickness(FetchAttribute(iAttributes, AttributeNames.Width), ioValues.Thickness))) {
    ioValues.Mask |= Record::HasThickness;
  }
}

void KELTavexGraphicProperty::ReadPoint(KELOsmTavexAttributes& iAttributes, Record& ioValues) {
  ReadColor(iAttributes, ioValues);
  ioValues.Symbol = KELLookUpName<KELSymbolNameViews, 0, KELLastSymbol>(
      TextOf(FetchAttribute(iAttributes, AttributeNames.Symbol)), KELDefaultSymbol);
  // Set whether or not the element named a symbol, so a point that was read always carries one.
  ioValues.Mask |= Record::HasSymbol;
}
